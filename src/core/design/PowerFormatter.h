#pragma once

#include <string>

#include "core/design/ClosedBar.h"
#include "core/design/NumberParts.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// Watts for every window. Number formatting rounds half to even (ICU's
// default); a non-finite value gives "—".
struct PowerFormatter {
    // Whole watts, locale grouping; "-0" is cleaned to "0".
    static std::string number(double watts, const LocaleContext& context = LocaleContext::current());
    // One fraction digit; "-0.0" is cleaned to "0.0".
    static std::string decimal(double value, const LocaleContext& context = LocaleContext::current());
    // The nearest half, one fraction digit: 1.25 -> "1.5".
    static std::string decimalHalf(double watts, const LocaleContext& context = LocaleContext::current());
    // "12.2 W" (one digit, sign kept as the formatter writes it).
    static std::string watts(double watts, const LocaleContext& context = LocaleContext::current());
    static std::string wattsWhole(double watts, const LocaleContext& context = LocaleContext::current());
    // Nearest half; below 0.5 W (negatives included) "< 0.5 W".
    static std::string wattsHalf(double watts, const LocaleContext& context = LocaleContext::current());
    // A difference as a magnitude; the caller's text says which way it went.
    static std::string wattsDelta(double watts, const LocaleContext& context = LocaleContext::current());
    static NumberParts wholeParts(double watts, const LocaleContext& context = LocaleContext::current());
    static NumberParts decimalParts(double watts, const LocaleContext& context = LocaleContext::current());
    static NumberParts halfParts(double watts, const LocaleContext& context = LocaleContext::current());
    // "< 0.5" in the locale's digits.
    static std::string belowHalf(const LocaleContext& context = LocaleContext::current());
    // (2x rounded half away from zero) / 2: 1.25 -> 1.5, -0.25 -> -0.5.
    static double roundedToHalf(double value);
    static ClosedBar closedBar(double part, double whole);

private:
    static std::string unsignedZero(const std::string& text);
};

} // namespace vantorel
