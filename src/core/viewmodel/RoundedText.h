#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/support/CheckedRound.h"

namespace vantorel {

// A whole number for display: rounded halves away from zero through
// checkedRound, and "—" when the value has no integer (not finite, out of
// range) instead of an undefined conversion.
struct RoundedText {
    static constexpr const char* noValue = "\u2014";

    static std::optional<std::int64_t> whole(double value) { return checkedRound<std::int64_t>(value); }
    // The text made from the whole value, or "—".
    static std::string of(double value, const std::function<std::string(std::int64_t)>& text) {
        const auto w = whole(value);
        return w ? text(*w) : std::string(noValue);
    }
    static std::string of(double a, double b, const std::function<std::string(std::int64_t, std::int64_t)>& text) {
        const auto x = whole(a);
        const auto y = whole(b);
        return x && y ? text(*x, *y) : std::string(noValue);
    }
};

} // namespace vantorel
