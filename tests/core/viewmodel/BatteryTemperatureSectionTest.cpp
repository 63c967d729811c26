/*
 * Tests the battery temperature section's wording with table-driven cases. The headline and the
 * closing sentence of the verdict depend only on the current temperature. The row value needs all
 * three lifetime figures from a BatteryBiography and follows the locale's decimal mark.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BatteryPagesFixtures.h"
#include "core/viewmodel/BatteryTemperatureSection.h"

using namespace vantorel;
using namespace vantorel::battery_test;

namespace {

// Builds a biography that carries only the three lifetime temperature figures, so every other
// field keeps its default and cannot sway the section.
BatteryBiography lifetime(std::optional<double> low, std::optional<double> high, std::optional<double> average) {
    BatteryBiography b;
    b.minimumTemperature = low;
    b.maximumTemperature = high;
    b.averageTemperature = average;
    return b;
}

} // namespace

// The threshold is strict, so 35.0 stays mild while 35.1 is hot, and an unknown current
// temperature counts as mild.
TEST(BatteryTemperatureSection, OnlyTheTemperatureNowMakesItHot) {
    const std::string mildEnd = "Yours stays closer to the first.";
    const std::string hotEnd = "One hot spell is fine — it is the usual temperature that counts.";
    const struct {
        const char* what;
        std::optional<double> now;
        bool hot;
    } cases[] = {
        {"35.0 is mild", 35.0, false},
        {"35.1 is hot", 35.1, true},
        {"unknown is mild", std::nullopt, false},
        {"cold", 12.0, false},
    };
    for (const auto& c : cases) {
        // A lifetime maximum of 48 °C alone does not make it hot.
        const BatteryTemperatureSection s{lifetime(10, 48, 31), c.now};
        EXPECT_EQ(s.headline(), c.hot ? "The battery is hot right now" : "The battery lives in mild warmth") << c.what;
        const auto verdict = s.verdict();
        const auto& end = c.hot ? hotEnd : mildEnd;
        // Compares only the verdict's tail against the expected ending, while the 80% phrase must
        // appear somewhere in the verdict in every case.
        EXPECT_EQ(verdict.substr(verdict.size() - end.size()), end) << c.what;
        EXPECT_NE(verdict.find("80% of its capacity"), std::string::npos) << c.what;
    }
}

TEST(BatteryTemperatureSection, RowValueNeedsAllThreeLifetimeFigures) {
    const struct {
        const char* what;
        BatteryBiography biography;
        std::optional<std::string> row;
    } cases[] = {
        {"average 31.46", lifetime(18, 44, 31.46), "usually 31.5 °C"},
        {"a whole average", lifetime(18, 44, 30), "usually 30 °C"},
        {"no average", lifetime(18, 44, std::nullopt), std::nullopt},
        {"no minimum", lifetime(std::nullopt, 44, 31), std::nullopt},
        {"no maximum", lifetime(18, std::nullopt, 31), std::nullopt},
    };
    for (const auto& c : cases) {
        // The current 36 °C is passed alongside each biography; the expected rows show it plays no
        // part in the row value.
        const BatteryTemperatureSection s{c.biography, 36.0};
        // 31.46 rounds to 31.5 and a whole 30 prints without a decimal; lacking any one figure
        // gives no row, and isEmpty must agree with that.
        EXPECT_EQ(s.rowValue(kUTC), c.row) << c.what;
        EXPECT_EQ(s.isEmpty(), !c.row) << c.what;
    }
    // A German locale prints a decimal comma, and the unknown current temperature shows the row
    // does not need one.
    EXPECT_EQ((BatteryTemperatureSection{lifetime(18, 44, 31.46), std::nullopt}.rowValue(LocaleContext{"de_DE", "UTC"})),
              "usually 31,5 °C");
}
