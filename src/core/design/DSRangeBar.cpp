/*
 * Places values on the range bar's track and labels its bounds in whole degrees Celsius.
 */
#include "core/design/DSRangeBar.h"

#include <algorithm>
#include <cmath>

#include "core/text/Strings.h"

namespace vantorel {

double DSRangeBar::fraction(double value) const {
    const double span = upperBound - lowerBound;
    // A NaN span also fails this test.
    if (!(span > 0)) return 0;
    const double f = (value - lowerBound) / span;
    // A NaN value gives a NaN share, while an infinite value clamps to an end.
    if (std::isnan(f)) return 0;
    return std::clamp(f, 0.0, 1.0);
}

std::string DSRangeBar::boundLabel(double celsius) {
    if (!std::isfinite(celsius)) return Strings::statsBatteryCelsius("—");
    // The clamp keeps llround within long long range for huge bounds.
    const long long whole = std::llround(std::clamp(celsius, -1e15, 1e15));
    return Strings::statsBatteryCelsius(std::to_string(whole));
}

} // namespace vantorel
