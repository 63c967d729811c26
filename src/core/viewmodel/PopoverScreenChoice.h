#pragma once

#include <optional>
#include <string>

#include "core/domain/ChargingState.h"
#include "core/domain/EnergyMode.h"
#include "core/domain/LiveShares.h"
#include "core/support/Instant.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/PopoverHeaderModel.h"

namespace vantorel {

// Which one screen the popover shows, and the header above it. A quit the
// user asked for comes first, then a pending announcement, then the screen
// of the power source the header describes.
struct PopoverScreenChoice {
    enum class Kind { quitFlow, announcement, battery, charging, noBattery, noEnergyCounter, reading };

    static Kind choose(bool hasQuitFlow, bool hasAnnouncement, const HeaderViewModel& header);
    // The header of the quit-flow and announcement screens and of the
    // states without figures; on the adapter without the live machine watts.
    static PopoverHeaderModel headerModel(const HeaderViewModel& header, Instant now, EnergyMode energyMode,
                                          const ChargingState& charging);
    // "s" for a statement, "f" for facts, "t" for tails, in that order: a
    // change animates the header's height.
    static std::string headerRowsPresent(const PopoverHeaderModel& model);
    // The battery screen's list: the model's own while it has groups, else
    // the live shares spread over the live machine watts, else the empty own list.
    static ConsumptionViewModel batteryConsumption(const ConsumptionViewModel& own, const LiveShares& freshShares,
                                                   std::optional<double> liveMachineWatts,
                                                   const ConsumptionViewModel::BundlePathLiveness& isBundleRunning);
};

} // namespace vantorel
