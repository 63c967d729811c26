#pragma once

#include <functional>

#include "core/viewmodel/ChargingCareCardModel.h"

namespace vantorel {

class DSRecCardView;

// The battery-care card of the charging screen, drawn as a raised card with
// its links: "Details ›" to the battery statistics and, while charging is
// held at a limit, "Battery settings ›" to the desktop's power settings.
struct ChargingCareCard {
    struct Actions {
        std::function<void()> openBatteryStats{};
        std::function<void()> openBatterySettings{}; // none: the link is not offered
    };

    static DSRecCardView* make(const ChargingCareCardModel& model, Actions actions);
};

} // namespace vantorel
