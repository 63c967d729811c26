#pragma once

#include <optional>
#include <vector>

#include "core/domain/ChargeSummary.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/TTESample.h"
#include "core/support/Instant.h"

namespace vantorel {

// What the measuring loop reads and writes in the measurement store. The
// application passes the store and its housekeeping; tests may pass a memory
// double. Writers report failure through their result as well
// as in the store's log.
class PipelineStore {
public:
    virtual ~PipelineStore() = default;
    // The newest open window no more than 270 s old.
    virtual std::optional<EnergyWindow> loadCurrentWindow() = 0;
    // Completes (or deletes when empty) every open window but the kept one;
    // true when there was any.
    virtual bool completeAbandonedWindows(const std::optional<EnergyWindow>& keeping) = 0;
    virtual std::optional<EnergyWindow> lastCompletedWindow() = 0;
    virtual std::optional<EnergyWindow> lastCompletedWindow(Instant before) = 0;
    virtual std::vector<EnergyWindow> completedWindows(Instant since) = 0;
    // One transaction: the sample, the completed window, the open window.
    virtual bool persist(const std::optional<EnergyWindow>& completed, const EnergyWindow& current,
                         const std::optional<TTESample>& tteSample) = 0;
    // One transaction: a completed window and, when given, its sample.
    virtual bool persistCompleted(const EnergyWindow& window, const std::optional<TTESample>& tteSample) = 0;
    virtual bool save(const ChargeSummary& charge) = 0;
    // Merges the stored summaries the session overlaps, then writes it.
    virtual bool save(const SessionSummary& session) = 0;
    // Retention housekeeping, asked on every tick; acts at most once an hour.
    virtual void cleanup(Instant date) = 0;
};

} // namespace vantorel
