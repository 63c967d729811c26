#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/alerts/ChargingHero.h"
#include "core/alerts/Recommendation.h"
#include "core/alerts/RecommendationInput.h"
#include "core/analysis/PopoverFact.h"
#include "core/analysis/SessionGap.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/SessionSummary.h"

namespace vantorel {

// What the popover advises on battery, and the charging screen's hero card.
struct RecommendationService {
    // A bus-powered device and what it draws.
    struct Device {
        std::string name{};
        double watts = 0;
    };

    static Recommendation recommendation(const RecommendationInput& consumption, const std::optional<Device>& device,
                                         std::optional<double> topAppWatts, const std::optional<SessionGap>& sleepGap,
                                         std::optional<double> sleepMeasuredSeconds,
                                         std::optional<std::int64_t> sleepWakeCount,
                                         const std::optional<PopoverFact>& fact);

    // `drainingDeficitWatts` is present while plugged in but draining;
    // `ownBundleID` keeps this program out of the hero row.
    static ChargingHero chargingHero(std::optional<double> drainingDeficitWatts, bool deficitBelongsToAdapter,
                                     const std::optional<ACPowerBreakdown>& usableDeficit,
                                     const std::optional<SessionSummary>& receipt,
                                     std::optional<std::string_view> ownBundleID = std::nullopt);

private:
    static Recommendation base(const RecommendationInput& consumption, const std::optional<Device>& device,
                               std::optional<double> topAppWatts);
};

} // namespace vantorel
