#include "core/analysis/BatteryRuntime.h"

#include <cmath>

namespace vantorel {

std::optional<double> BatteryRuntime::minutes(std::optional<double> remainingWh, std::optional<double> atWatts) {
    if (!remainingWh || !atWatts) return std::nullopt;
    // Written so that a NaN fails every test.
    if (!(*remainingWh > 0) || !std::isfinite(*remainingWh)) return std::nullopt;
    if (!(*atWatts >= 1 && *atWatts <= 180)) return std::nullopt;
    return *remainingWh / *atWatts * 60.0;
}

} // namespace vantorel
