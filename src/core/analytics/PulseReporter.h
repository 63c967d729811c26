#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/analytics/FloorPulse.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NotifyAuth.h"
#include "core/analytics/UsageCounters.h"
#include "core/analytics/WeekPulse.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/SessionSummary.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/pipeline/PulseReporterProtocol.h"

namespace vantorel {

// Once a week, sends the bucketed summary of the closed week. Main thread.
class PulseReporter final : public PulseReporterProtocol {
public:
    static constexpr double checkInterval = 3'600;
    static constexpr double weekSeconds = 604'800;

    struct Sources {
        // Every stored battery session, newest start first.
        std::function<std::vector<SessionSummary>()> sessions;
        // Minutes of battery life measured quits saved in the past week.
        std::function<double()> savings;
        // Asks for the notification permission as it is now and answers
        // through the callback, at once or later; the pulse waits for it.
        std::function<void(std::function<void(NotifyAuth)>)> notifyAuth;
        std::function<std::optional<FloorPulse>()> floor;
    };

    PulseReporter(FunnelTracker& funnel, UsageCounters& counters, Sources sources);

    // A closed week's pulse is sent once the notification permission has
    // been answered; an answer after the reporter is gone sends nothing.
    void reportIfDue(Instant now) override;

    // The share of the drain between `from` and `to` that happened asleep;
    // nothing when nothing drained.
    static std::optional<double> sleepShare(const std::vector<SessionSummary>& sessions, Instant from, Instant to);

    // The floor evidence of the last week, from the configuration with the
    // most samples; nothing when the store has no configuration.
    static std::optional<FloorPulse> floorEvidence(
        const FloorRegressionStore& store,
        const std::function<std::vector<EnergyWindow>(Instant since)>& completedWindowsSince, Instant now);

private:
    // Steps after the permission's answer: the rest of the facts, then sending.
    void finish(WeekPulse::Raw raw, const UsageCounters::Snapshot& snapshot);

    FunnelTracker& funnel_;
    UsageCounters& counters_;
    Sources sources_;
    std::optional<Instant> lastCheck_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
