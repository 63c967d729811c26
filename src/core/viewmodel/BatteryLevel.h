#pragma once

#include <cmath>

namespace vantorel {

// The class of the charge.
enum class BatteryLevel { critical, low, normal };

// A charge that is not a number raises no alarm.
inline BatteryLevel batteryLevel(double percent) {
    if (!std::isfinite(percent)) return BatteryLevel::normal;
    if (percent < 20) return BatteryLevel::critical;
    if (percent < 40) return BatteryLevel::low;
    return BatteryLevel::normal;
}

} // namespace vantorel
