#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/design/NumberParts.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// Percentages for every window. Shares are written in plain digits followed
// by the catalog's gap and "%"; whole percents are rounded down, except that
// a value a hair below a whole percent through binary error counts as it
// (0.29 reads 29%, not 28%).
struct ShareFormatter {
    // A fraction (1 = 100 %): "42%", "<1%" above 0 and below 1 %, "100%" at
    // and above 1, "0%" for negatives, "—" for non-finite.
    static std::string percent(double fraction);
    static NumberParts parts(double fraction);
    // Shares of integer parts that add up to exactly 100 %: the remainder of
    // the floors goes to the first largest. A total below 1 gives "" each.
    static std::vector<std::string> distributed(std::span<const std::int64_t> values);
    // Percent per hour with one fraction digit, no grouping, sign dropped.
    static std::string rate(double percent, const LocaleContext& context = LocaleContext::current());
    static std::string rateNumber(double percent, const LocaleContext& context = LocaleContext::current());
    // "+3", "0", "−3" (U+2212), rounded half away from zero; "0" if non-finite.
    static std::string signedPoints(double points);
    // The gap between a number and its "%" (empty in English).
    static std::string percentGap();

private:
    static std::string withSign(const std::string& number);
};

} // namespace vantorel
