/*
 * Builds the care card for the charging screen. Without a health reading it shows an idle "plugged
 * in" card with no buttons. Otherwise the title is the kept capacity and the sub line gives the
 * cycles. The stats link is then always offered, and the settings link only while the state's kind
 * is `HeldAtLimit`.
 */
#include "core/viewmodel/ChargingCareCardModel.h"

#include "core/text/Strings.h"
#include "core/viewmodel/RoundedText.h"

namespace vantorel {

ChargingCareCardModel ChargingCareCardModel::make(const ChargingState& state,
                                                  const std::optional<BatteryHealth>& health,
                                                  std::optional<double> displayedHealthPercent) {
    if (!health) {
        return {.card = {.label = Strings::chargingPluggedIn(),
                         .labelTone = DSColor::textSecondary,
                         .title = Strings::chargingIdleTitle(),
                         .sub = Strings::chargingIdleSub()}};
    }
    // The displayed health percent is preferred; the controller's `maxCapacityPercent` is used
    // only when none is given.
    const double percent = displayedHealthPercent.value_or(health->maxCapacityPercent);
    // Without a cycle count the sentence drops its cycle clause rather than
    // opening on a bare full stop.
    const auto& cycles = health->cycleCount;
    // A negative cycle count is treated like a missing one, so it takes the sentence without
    // cycles.
    std::string sub = cycles && *cycles >= 0 ? Strings::chargingCareSub(Strings::chargingCareCycles(*cycles))
                                             : Strings::chargingCareSubNoCycles();
    return {.card = {.label = Strings::chargingCareLabel(),
                     .labelTone = DSColor::textSecondary,
                     .title = RoundedText::of(percent, [](std::int64_t p) { return Strings::chargingHealthCapacity(p); }),
                     .sub = std::move(sub)},
            .opensBatteryStats = true,
            .opensBatterySettings = std::holds_alternative<ChargingState::HeldAtLimit>(state.kind())};
}

} // namespace vantorel
