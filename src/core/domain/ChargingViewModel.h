/*
 * Copies the latest battery snapshot into the charging panel's values and decodes the charge hold
 * on the way. It does no other computation.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "core/domain/AdapterPassport.h"
#include "core/domain/BatteryHealth.h"
#include "core/domain/BatterySnapshot.h"
#include "core/domain/ChargeHold.h"

namespace vantorel {

// The values of the popover's charging panel.
struct ChargingViewModel {
    double chargePercent = 0;
    std::optional<double> timeToFullMinutes{};
    std::optional<double> chargingWatts{};
    std::optional<std::int64_t> adapterWatts{};
    std::optional<AdapterPassport> adapterPassport{};
    std::optional<double> adapterDeliveredWatts{};
    std::optional<BatteryHealth> health{};
    std::optional<bool> isFullyCharged{};
    std::optional<double> packWatts{};
    std::optional<ChargeHold> chargeHold{};
    std::optional<double> remainingWh{};

    // From the latest snapshot; the hold is decoded only on mains.
    static ChargingViewModel from(const BatterySnapshot& s, bool isOnAC) {
        // Designated initializers must follow member declaration order. chargingWatts takes the
        // snapshot's power and remainingWh its raw remaining energy. chargeHold is nothing off
        // mains or without a charger report.
        return ChargingViewModel{
            .chargePercent = s.chargePercent,
            .timeToFullMinutes = s.timeToFullMin,
            .chargingWatts = s.power,
            .adapterWatts = s.adapterWatts,
            .adapterPassport = s.adapterPassport,
            .adapterDeliveredWatts = s.adapterDeliveredWatts,
            .health = s.health,
            .isFullyCharged = s.isFullyCharged,
            .packWatts = s.packWatts,
            .chargeHold = decodeChargeHold(s.charger, isOnAC),
            .remainingWh = s.rawRemainingWh,
        };
    }

    // Defaulted equality compares every field, so an unchanged snapshot gives an equal model.
    bool operator==(const ChargingViewModel&) const = default;
};

} // namespace vantorel
