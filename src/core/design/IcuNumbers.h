#pragma once

#include <optional>
#include <string>

namespace vantorel {

// The ICU number formatters of the design formatters, built once per thread
// and locale. Rounding is ICU's default, half to even.
struct IcuNumbers {
    enum class Style {
        Whole,             // no fraction digits, locale grouping
        OneDigit,          // exactly one fraction digit, locale grouping
        OneDigitUngrouped, // exactly one fraction digit, no grouping
        UpToOneDigit,      // at most one fraction digit, locale grouping
        UpToTwoDigits,     // at most two fraction digits, locale grouping
    };
    // Nothing when ICU fails.
    static std::optional<std::string> format(double value, const std::string& locale, Style style);
};

} // namespace vantorel
