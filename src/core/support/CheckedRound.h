#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace vantorel {

enum class Rounding {
    halfAwayFromZero, // 2.5 -> 3, -2.5 -> -3
    halfToEven,       // 2.5 -> 2, 3.5 -> 4
    down,             // towards negative infinity
};

// The one way a double becomes an integer: a value that is not finite, or
// whose rounded form does not fit T, gives no value instead of undefined
// behaviour in the cast.
template <std::integral T = long long>
std::optional<T> checkedRound(double value, Rounding mode = Rounding::halfAwayFromZero) {
    if (!std::isfinite(value)) return std::nullopt;
    double r = 0;
    switch (mode) {
    case Rounding::halfAwayFromZero: r = std::round(value); break;
    case Rounding::halfToEven: {
        r = std::floor(value);
        const double diff = value - r;
        if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
        break;
    }
    case Rounding::down: r = std::floor(value); break;
    }
    // min() is a power of two (or 0) and max() + 1 is one, so both bounds are exact doubles.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double pastHighest = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (r < lowest || r >= pastHighest) return std::nullopt;
    return static_cast<T>(r);
}

} // namespace vantorel
