#include "core/domain/SleepBoundarySample.h"

#include <cmath>

#include "core/support/PropertyValue.h"

namespace vantorel {

std::string SleepBoundarySample::makeID(Instant at, Kind kind, std::optional<double> sinceWake) {
    std::string out = at.identifier() + "|" + std::string(EnumText<Kind>::toText(kind)) + "|";
    // A delay that is no finite 64-bit number is written as no delay.
    const auto whole = sinceWake ? checkedInteger(std::trunc(*sinceWake)) : std::nullopt;
    out += whole ? std::to_string(*whole) : "-";
    return out;
}

std::optional<SleepBoundarySample> SleepBoundarySample::make(const BatterySnapshot& from, Kind kind,
                                                             std::optional<double> sinceWake) {
    if (!from.rawRemainingMAh || !from.fullChargeMAh || (!from.rawRemainingWh && !from.remainingWh))
        return std::nullopt;
    return SleepBoundarySample{
        .id = makeID(from.timestamp, kind, sinceWake),
        .measuredAt = from.timestamp,
        .kind = kind,
        .sinceWakeSeconds = sinceWake,
        .remainingWh = from.rawRemainingWh ? *from.rawRemainingWh : *from.remainingWh,
        .remainingMAh = *from.rawRemainingMAh,
        .fullMAh = *from.fullChargeMAh,
        .chargePercent = from.chargePercent,
        .onBattery = from.isOnBattery.value_or(false),
    };
}

} // namespace vantorel
