#include "core/design/DSPromiseLine.h"

#include <cmath>

namespace vantorel {

bool DSPromiseLine::isWorthShowing(std::optional<double> currentMinutes, std::optional<double> stretch) {
    if (!currentMinutes || !stretch) return false;
    const double c = *currentMinutes;
    const double s = *stretch;
    // NaN fails every comparison below; an infinite time left would print
    // the same "time" twice.
    if (!std::isfinite(c) || std::isnan(s)) return false;
    if (!(s >= 0.05)) return false;
    if (!(c * s >= 3)) return false;
    return std::round(c) < std::round(c * (1 + s));
}

} // namespace vantorel
