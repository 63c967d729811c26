/*
 * A mains reading commits only when the gate is not on battery or a mains reading is already
 * pending, so a flip to mains is dated at the confirming reading.
 */
#include "core/domain/PowerSourceGate.h"

namespace vantorel {

std::optional<PowerSource> PowerSourceGate::admit(std::optional<bool> isOnBattery, Instant at) {
    if (!isOnBattery) return source;
    if (*isOnBattery) {
        acPendingSince.reset();
        markChange(PowerSource::battery, at);
        source = PowerSource::battery;
        return source;
    }
    // From an unknown start, mains is taken at once; only a battery source waits.
    if (source == PowerSource::battery && !acPendingSince) {
        acPendingSince = at;
        return source;
    }
    acPendingSince.reset();
    markChange(PowerSource::ac, at);
    source = PowerSource::ac;
    return source;
}

void PowerSourceGate::markChange(PowerSource to, Instant at) {
    if (source && *source != to) changedAt = at;
}

} // namespace vantorel
