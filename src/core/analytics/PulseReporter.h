#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/analytics/FloorPulse.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NotifyAuth.h"
#include "core/analytics/UsageCounters.h"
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
        std::function<NotifyAuth()> notifyAuth;
        std::function<std::optional<FloorPulse>()> floor;
    };

    PulseReporter(FunnelTracker& funnel, UsageCounters& counters, Sources sources);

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
    FunnelTracker& funnel_;
    UsageCounters& counters_;
    Sources sources_;
    std::optional<Instant> lastCheck_;
};

} // namespace vantorel
