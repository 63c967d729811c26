/*
 * Checks PowerFormatter's number and watt texts in US and German locales, its zero-sign cleaning
 * in a locale with its own minus sign, the split number and unit parts, and its half-step rounding
 * and closed-bar helpers. The locale argument drives number formatting, while ScopedLocale pins
 * the locale used by calls that take none.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/design/PowerFormatter.h"
#include "core/support/LocaleContext.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
const LocaleContext kPowerUS{"en_US", "America/New_York"};
const LocaleContext kPowerDE{"de_DE", "Europe/Berlin"};

struct Case {
    const char* what;
    std::string got;
    std::string us;
    std::string de;
};
} // namespace

TEST(PowerFormatter, NumbersAndWattsInBothLocales) {
    // Both locales run the same 23 calls in the same order, so entry i of us and of de pairs with
    // entry i of expected.
    auto rows = [](const LocaleContext& c) {
        return std::vector<std::string>{
            PowerFormatter::number(-0.4, c),      PowerFormatter::number(-0.6, c),
            PowerFormatter::number(1234.6, c),    PowerFormatter::decimal(-0.04, c),
            PowerFormatter::decimal(3.25, c),     PowerFormatter::watts(12.25, c),
            PowerFormatter::watts(12.34, c),      PowerFormatter::watts(-0.04, c),
            PowerFormatter::decimalHalf(1.25, c), PowerFormatter::decimalHalf(1.2, c),
            PowerFormatter::decimalHalf(1.74, c), PowerFormatter::wattsHalf(0.49, c),
            PowerFormatter::wattsHalf(0.5, c),    PowerFormatter::wattsHalf(-3, c),
            PowerFormatter::wattsWhole(7.5, c),   PowerFormatter::wattsDelta(-2.34, c),
            PowerFormatter::belowHalf(c),         PowerFormatter::number(kNaN, c),
            PowerFormatter::decimal(kInf, c),     PowerFormatter::watts(kNaN, c),
            PowerFormatter::wattsWhole(-kInf, c), PowerFormatter::wattsHalf(kNaN, c),
            PowerFormatter::decimalHalf(kNaN, c),
        };
    };
    ScopedLocale pin(kPowerUS); // texts in English; numbers follow the argument
    const auto us = rows(kPowerUS);
    const auto de = rows(kPowerDE);
    // decimal rounds to one place half to even, decimalHalf rounds to the nearest half, wattsHalf
    // reads "< 0.5" for anything below a half, wattsDelta shows the magnitude, and every
    // non-finite input renders as an em dash.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0", "0"},                 // number(-0.4): no "-0"
        {"-1", "-1"},               // number(-0.6)
        {"1,235", "1.235"},         // grouping of the locale
        {"0.0", "0,0"},             // decimal(-0.04): sign cleaned
        {"3.2", "3,2"},             // half to even
        {"12.2 W", "12,2 W"},       // watts(12.25): half to even
        {"12.3 W", "12,3 W"},
        {"-0.0 W", "-0,0 W"},       // watts keeps the formatter's sign
        {"1.5", "1,5"},             // decimalHalf(1.25)
        {"1.0", "1,0"},
        {"1.5", "1,5"},
        {"< 0.5 W", "< 0,5 W"},     // wattsHalf(0.49)
        {"0.5 W", "0,5 W"},
        {"< 0.5 W", "< 0,5 W"},     // negatives too
        {"8 W", "8 W"},             // 7.5 half to even
        {"2.3 W", "2,3 W"},         // magnitude
        {"< 0.5", "< 0,5"},
        {"—", "—"}, {"—", "—"}, {"—", "—"}, {"—", "—"}, {"—", "—"}, {"—", "—"},
    };
    // ASSERT stops the test before indexing if the row count drifts from the table.
    ASSERT_EQ(us.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(us[i], expected[i].first) << "row " << i;
        EXPECT_EQ(de[i], expected[i].second) << "row " << i;
    }
}

TEST(PowerFormatter, UnsignedZeroCleansOnlyAZero) {
    // A locale that writes the minus sign U+2212.
    const LocaleContext sv{"sv_SE", "Europe/Stockholm"};
    // Only a value that rounds to zero loses its sign; -0.5 keeps the locale's own minus, Swedish
    // or US alike.
    EXPECT_EQ(PowerFormatter::number(-0.4, sv), "0");
    EXPECT_EQ(PowerFormatter::decimal(-0.04, sv), "0,0");
    EXPECT_EQ(PowerFormatter::decimal(-0.5, sv), "\u22120,5");
    EXPECT_EQ(PowerFormatter::decimal(-0.5, kPowerUS), "-0.5");
}

TEST(PowerFormatter, PartsPairs) {
    ScopedLocale pin(kPowerUS);
    // Parts split a value into number text and unit; a non-finite value gives the dash with no
    // unit, halfParts rounds to a half with "< 0.5" below it, and decimalParts cleans -0.01 to
    // 0.0.
    EXPECT_EQ(PowerFormatter::halfParts(kNaN), (NumberParts{"—", std::nullopt}));
    EXPECT_EQ(PowerFormatter::halfParts(0.2), (NumberParts{"< 0.5", "W"}));
    EXPECT_EQ(PowerFormatter::halfParts(3.3), (NumberParts{"3.5", "W"}));
    EXPECT_EQ(PowerFormatter::wholeParts(3.3), (NumberParts{"3", "W"}));
    EXPECT_EQ(PowerFormatter::wholeParts(kInf), (NumberParts{"—", std::nullopt}));
    EXPECT_EQ(PowerFormatter::decimalParts(-0.01), (NumberParts{"0.0", "W"}));
    EXPECT_EQ(PowerFormatter::decimalParts(kNaN), (NumberParts{"—", std::nullopt}));
}

TEST(PowerFormatter, HalvesAndClosedBars) {
    // roundedToHalf rounds halfway cases away from zero: 1.25 goes up to 1.5, 1.75 to 2.0 and
    // -0.25 down to -0.5.
    const std::pair<double, double> halves[] = {{1.24, 1.0}, {1.25, 1.5}, {1.74, 1.5}, {1.75, 2.0}, {-0.25, -0.5}};
    for (auto [x, expected] : halves) EXPECT_EQ(PowerFormatter::roundedToHalf(x), expected) << x;
    // Both inputs round to halves and a non-finite one counts as 0; the last field is the larger
    // rounded value and the middle is what the first leaves of it: 1.2 and 4.9 give 1.0, 4.0 and
    // 5.0, while 3.3 over 3.1 gives 3.5 with nothing left.
    EXPECT_EQ(PowerFormatter::closedBar(3.3, 3.1), (ClosedBar{3.5, 0, 3.5}));
    EXPECT_EQ(PowerFormatter::closedBar(1.2, 4.9), (ClosedBar{1.0, 4.0, 5.0}));
    EXPECT_EQ(PowerFormatter::closedBar(kNaN, 4.9), (ClosedBar{0, 5.0, 5.0}));
    EXPECT_EQ(PowerFormatter::closedBar(2, kInf), (ClosedBar{2, 0, 2}));
}
