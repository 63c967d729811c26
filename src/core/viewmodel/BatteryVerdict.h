#pragma once

#include <cmath>

namespace vantorel {

// How hard the machine is drawing on the battery.
enum class BatteryVerdict { light, normal, heavy, unknown };

// Both bounds are strict: exactly 12 W is normal, exactly 22 W heavy.
inline BatteryVerdict batteryVerdict(double watts) {
    if (!std::isfinite(watts)) return BatteryVerdict::unknown;
    if (watts < 12) return BatteryVerdict::light;
    if (watts < 22) return BatteryVerdict::normal;
    return BatteryVerdict::heavy;
}

} // namespace vantorel
