/*
 * Picks the popover's screen and header model from the header's power state, checked in a fixed
 * priority order, and chooses the battery list's source.
 */
#include "core/viewmodel/PopoverScreenChoice.h"

namespace vantorel {

PopoverScreenChoice::Kind PopoverScreenChoice::choose(bool hasQuitFlow, bool hasAnnouncement,
                                                      const HeaderViewModel& header) {
    // The order of these checks is the priority; a quit flow hides an announcement, and both hide
    // the power screens.
    if (hasQuitFlow) return Kind::quitFlow;
    if (hasAnnouncement) return Kind::announcement;
    if (header.asOnBattery()) return Kind::battery;
    if (header.asOnAC()) return Kind::charging;
    // Any header state other than the four tested ones falls through to `reading`.
    if (std::holds_alternative<HeaderViewModel::NoBattery>(header.state)) return Kind::noBattery;
    if (std::holds_alternative<HeaderViewModel::NoEnergyCounter>(header.state)) return Kind::noEnergyCounter;
    return Kind::reading;
}

PopoverHeaderModel PopoverScreenChoice::headerModel(const HeaderViewModel& header, Instant now, EnergyMode energyMode,
                                                    const ChargingState& charging) {
    if (const auto* b = header.asOnBattery()) return PopoverHeaderModel::onBattery(*b, now, energyMode);
    // `std::nullopt` is passed where the live machine watts would go.
    if (header.asOnAC()) return PopoverHeaderModel::onAC(charging, std::nullopt, energyMode);
    if (std::holds_alternative<HeaderViewModel::NoBattery>(header.state)) return PopoverHeaderModel::noBattery();
    if (std::holds_alternative<HeaderViewModel::NoEnergyCounter>(header.state))
        return PopoverHeaderModel::noEnergyCounter();
    return PopoverHeaderModel::reading();
}

std::string PopoverScreenChoice::headerRowsPresent(const PopoverHeaderModel& model) {
    // Example: a model with a statement and tails but no facts line gives "st".
    std::string rows;
    if (model.statement) rows += 's';
    if (model.factsLine()) rows += 'f';
    if (!model.heroTails.empty()) rows += 't';
    return rows;
}

ConsumptionViewModel PopoverScreenChoice::batteryConsumption(
    const ConsumptionViewModel& own, const LiveShares& freshShares, std::optional<double> liveMachineWatts,
    const ConsumptionViewModel::BundlePathLiveness& isBundleRunning) {
    // A non-empty own list always wins, even when live shares exist.
    if (!own.kind.isListEmpty()) return own;
    // When `fromLive` yields nothing, the own list is returned even though it is empty.
    if (auto live = ConsumptionViewModel::fromLive(freshShares, liveMachineWatts, isBundleRunning)) return *live;
    return own;
}

} // namespace vantorel
