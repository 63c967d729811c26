/*
 * Tests OverviewChart::chart, which turns power bars, an optional scale and an optional session
 * into a chart model carrying the bars, the selection, a dashed average line with its label, and a
 * ceiling label. The locale is pinned to en_US with Berlin time so that number text does not
 * depend on the machine.
 */
#include <gtest/gtest.h>

#include <limits>

#include "StatsTestSupport.h"
#include "core/viewmodel/OverviewChart.h"

namespace vantorel {
namespace {

using stats_test::utc;

const Instant kT = utc("2025-03-12T14:00:00Z");

// Two bars 900 s apart, each split into an app part and a baseline part.
std::vector<DSBarChart::Bar> bars() { return {{.id = kT, .apps = 0.5, .baseline = 0.5}, {.id = kT.addingSeconds(900), .apps = 0.2, .baseline = 0.1}}; }

class OverviewChartTest : public ::testing::Test {
protected:
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin")};
};

TEST_F(OverviewChartTest, AverageLineFollowsTheSessionElseTheBuckets) {
    const OverviewScale scale{.peakWatts = 12, .averageWatts = 3};
    // 6 Wh over an hour measured: 6 W, whatever the buckets say.
    auto running = stats_test::session("s", kT, kT.addingSeconds(3600), 3600);
    running.energyWh = 6;
    // Nothing measured and no length: 0 W, not the buckets' 3 W.
    auto instant = stats_test::session("z", kT, kT, 0);
    instant.energyWh = 2;
    struct Case {
        const char* what;
        std::optional<SessionSummary> session;
        std::optional<OverviewScale> scale;
        std::optional<double> position;
        std::optional<std::string> averageText;
        std::optional<std::string> ceilingText;
    };
    // The position is the average divided by the peak: 6 / 12 = 0.5 for the session, 3 / 12 = 0.25
    // for the buckets, and 6 / 4 is clamped to 1.0 while its text still reads 6.0. Without a scale
    // there is a value but no position and no ceiling.
    const Case cases[] = {
        {"session average", running, scale, 0.5, "6.0", "12.0"},
        {"no session: the buckets' average", std::nullopt, scale, 0.25, "3.0", "12.0"},
        {"empty session sits at the bottom", instant, scale, 0.0, "0.0", "12.0"},
        {"no scale: value without position", running, std::nullopt, std::nullopt, "6.0", std::nullopt},
        {"neither: nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"above the peak is clamped", running, OverviewScale{.peakWatts = 4, .averageWatts = 3}, 1.0, "6.0", "4.0"},
    };
    for (const auto& c : cases) {
        const auto chart = OverviewChart::chart(bars(), c.scale, c.session, std::nullopt);
        ASSERT_TRUE(chart) << c.what;
        EXPECT_EQ(chart->average, c.position) << c.what;
        // Only the number string is compared here; the unit is checked on its own just below, and
        // only when a value exists.
        EXPECT_EQ(chart->averageValue ? std::optional(chart->averageValue->number) : std::nullopt, c.averageText)
            << c.what;
        if (chart->averageValue) {
            EXPECT_EQ(chart->averageValue->unit, std::optional<std::string>("W")) << c.what;
        }
        EXPECT_EQ(chart->ceilingValue ? std::optional(chart->ceilingValue->number) : std::nullopt, c.ceilingText)
            << c.what;
    }
}

TEST_F(OverviewChartTest, ChartCarriesBarsAndSelectionAndIsAbsentWithoutBars) {
    const auto chart = OverviewChart::chart(bars(), OverviewScale{.peakWatts = 8, .averageWatts = 4}, std::nullopt,
                                            kT.addingSeconds(900));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->bars, bars());
    EXPECT_EQ(chart->selection, kT.addingSeconds(900));
    EXPECT_FALSE(chart->peak);
    EXPECT_TRUE(chart->showsLegend);
    // Height 92 and column width 48 are fixed values, whatever the inputs.
    EXPECT_EQ(chart->height, 92);
    EXPECT_EQ(chart->maxColumnWidth, 48);
    // An empty bar list gives no chart at all, even with a scale.
    EXPECT_FALSE(OverviewChart::chart({}, OverviewScale{.peakWatts = 8, .averageWatts = 4}, std::nullopt, std::nullopt));
}

TEST_F(OverviewChartTest, NonFiniteAverageShowsDashWithoutUnitOrPosition) {
    const auto chart = OverviewChart::chart(
        bars(), OverviewScale{.peakWatts = 8, .averageWatts = std::numeric_limits<double>::quiet_NaN()}, std::nullopt,
        std::nullopt);
    ASSERT_TRUE(chart);
    // A NaN average has no line position, and its label is an em dash with no unit instead of a
    // formatted number.
    EXPECT_FALSE(chart->average);
    ASSERT_TRUE(chart->averageValue);
    EXPECT_EQ(chart->averageValue->number, "\u2014");
    EXPECT_FALSE(chart->averageValue->unit);
}

} // namespace
} // namespace vantorel
