#include "core/domain/TTESample.h"

namespace vantorel {

TTESample TTESample::from(const EnergyWindow& window, const BatterySnapshot& battery) {
    return TTESample{
        .id = window.id,
        .measuredAt = window.timestamp.addingSeconds(window.durationSeconds),
        .sessionStartedAt = window.sessionStartedAt,
        .systemMinutes = battery.timeRemainingMin,
        .remainingWh = window.lastRawRemainingWh,
        .remainingMAh = window.lastRawRemainingMAh,
        .fullMAh = battery.fullChargeMAh.value_or(0.0),
        .measuredWatts = window.avgWatts,
        .chargePercent = window.lastChargePercent,
        .measuredSeconds = window.durationSeconds,
        .isMeasurementValid = window.isMeasurementValid,
    };
}

} // namespace vantorel
