#pragma once

#include <optional>

#include "core/design/DSRecCard.h"
#include "core/domain/BatteryHealth.h"
#include "core/domain/ChargingState.h"

namespace vantorel {

// The charging screen's card while nothing is wrong on the cable and there
// is no battery session to report: how much of its capacity the battery has
// kept and its cycles, or, without a health reading, that there is nothing
// to measure on mains.
struct ChargingCareCardModel {
    DSRecCard card{};
    bool opensBatteryStats = false;    // "Details ›"
    bool opensBatterySettings = false; // "Battery settings ›", only while charging is held at a limit

    // The displayed health percent wins over the controller's figure.
    static ChargingCareCardModel make(const ChargingState& state, const std::optional<BatteryHealth>& health,
                                      std::optional<double> displayedHealthPercent);

    bool operator==(const ChargingCareCardModel&) const = default;
};

} // namespace vantorel
