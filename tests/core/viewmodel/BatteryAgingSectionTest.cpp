/*
 * Checks the monthly battery-health history view: where the zoomed scale's floor falls, how each
 * sample becomes a bar, which verdict and trend appear for a given sample count, span and drop,
 * and when the controller's own figure is shown. Each test builds the section from samples and
 * reads its derived text and numbers. Expected strings are compared exactly, so any wording change
 * in the section must be made here too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BatteryPagesFixtures.h"
#include "core/viewmodel/BatteryAgingSection.h"

using namespace vantorel;
using namespace vantorel::battery_test;

namespace {

// Builds a section from one sample per month, starting on 5 January 2025, with an optional
// controller figure that is passed on unchanged.
BatteryAgingSection section(const std::vector<double>& healths, std::optional<double> system = std::nullopt) {
    return BatteryAgingSection{monthly(utc(2025, 1, 5), healths), system};
}

} // namespace

// The floor is the multiple of five strictly below the lowest sample, clamped at 0. For example,
// 81.5 gives 80, and 80 itself gives 75. An empty history keeps 80. Once the floor drops under 80,
// the scale line names 80% explicitly.
TEST(BatteryAgingSection, ScaleFloorIsTheNextStepOfFiveBelowTheLowestSample) {
    const struct {
        std::vector<double> healths;
        int floor;
        std::string line;
    } cases[] = {
        {{83}, 80, "scale 80–100% · below this a battery counts as worn out"},
        {{95, 81.5}, 80, "scale 80–100% · below this a battery counts as worn out"},
        {{90, 80}, 75, "scale 75–100% · a battery counts as worn out below 80%"},
        {{79.9}, 75, "scale 75–100% · a battery counts as worn out below 80%"},
        {{75, 90}, 70, "scale 70–100% · a battery counts as worn out below 80%"},
        {{4}, 0, "scale 0–100% · a battery counts as worn out below 80%"},
        {{0.5, 0}, 0, "scale 0–100% · a battery counts as worn out below 80%"},
        {{}, 80, "scale 80–100% · below this a battery counts as worn out"},
    };
    for (const auto& c : cases) {
        const auto s = section(c.healths);
        EXPECT_EQ(s.floorPercent(), c.floor) << ::testing::PrintToString(c.healths);
        EXPECT_EQ(s.scaleLine(), c.line) << ::testing::PrintToString(c.healths);
        // Every sample above a floor that is not clamped at 0 shows a bar.
        if (c.floor > 0) {
            // With a floor of 0, a sample of 0 yields an empty bar, so this check is skipped for
            // those cases.
            for (const auto& bar : s.bars()) EXPECT_GT(bar.apps, 0) << ::testing::PrintToString(c.healths);
        }
    }
}

TEST(BatteryAgingSection, BarsFillTheZoomedScale) {
    const auto s = section({100, 102, 90, 77.5});
    ASSERT_EQ(s.floorPercent(), 75);
    const auto bars = s.bars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_DOUBLE_EQ(bars[0].apps, 1.0);
    EXPECT_DOUBLE_EQ(bars[1].apps, 1.0); // above 100 % is capped
    EXPECT_DOUBLE_EQ(bars[2].apps, 0.6);
    EXPECT_DOUBLE_EQ(bars[3].apps, 0.1);
    EXPECT_EQ(bars[2].id, s.healthHistory[2].measuredAt);
    for (const auto& b : bars) EXPECT_EQ(b.baseline, 0);
}

// Fewer than three months between the ends means "just started" with no trend, as in the 89-day
// case. The drop is first minus last, so a rise counts as flat. A drop under 1 point also reads as
// holding. The named ends are rounded half up: 97.5 becomes 98 and 96.5 becomes 97.
TEST(BatteryAgingSection, VerdictFollowsCountSpanAndDrop) {
    const Instant first = utc(2025, 1, 5);
    const auto at = [&](double days) { return first.addingSeconds(days * 86'400); };
    const struct {
        const char* what;
        std::vector<BatteryHealthSample> history;
        std::string verdict;
        bool trend;
    } cases[] = {
        {"one sample", {sample(first, 97)}, "First point recorded today — from here you'll see how the battery ages.",
         false},
        {"two samples under three months", {sample(first, 97), sample(at(89), 90)},
         "Measurements have only just started — the trend appears after a few months.", false},
        {"a drop of 0.99 is flat", {sample(first, 97.5), sample(at(90), 96.51)},
         "Over 3 months of measurement capacity is holding: normal for a laptop battery.", true},
        {"a drop of 1.0 with rounded ends", {sample(first, 97.5), sample(at(45), 97), sample(at(150), 96.5)},
         "Over 5 months of measurement — from 98% down to 97% of capacity: normal for a laptop battery.", true},
        {"a rise is flat", {sample(first, 90), sample(at(120), 92)},
         "Over 4 months of measurement capacity is holding: normal for a laptop battery.", true},
    };
    for (const auto& c : cases) {
        const BatteryAgingSection s{c.history, std::nullopt};
        EXPECT_EQ(s.verdict(), c.verdict) << c.what;
        EXPECT_EQ(s.showsTrend(), c.trend) << c.what;
    }
}

TEST(BatteryAgingSection, RowValueAndAxisUseTheEnds) {
    EXPECT_EQ(section({}).rowValue(), std::nullopt);
    EXPECT_TRUE(section({}).isEmpty());
    EXPECT_EQ(section({}).axisLabels(kUTC), std::vector<std::string>{});
    // The newest sample, also when no chart is drawn.
    EXPECT_EQ(section({97.9, 91.6}).rowValue(), "91% of factory");
    EXPECT_EQ(section({97}).axisLabels(kUTC), std::vector<std::string>{"Jan 25"});
    // Four monthly samples give only two labels, those of the first and the last sample.
    EXPECT_EQ(section({97, 96, 95, 94}).axisLabels(kUTC), (std::vector<std::string>{"Jan 25", "Apr 25"}));
}

// The shown figure is the passed one if present, otherwise the newest sample's stored one. It
// appears only when it is at least 0.5 away from the sample's 91.0 in either direction. A passed
// 91.2 hides a stored 95 because it wins and is only 0.2 apart.
TEST(BatteryAgingSection, NameplateLineOnlyWhenItDiffersByHalfAPoint) {
    const struct {
        const char* what;
        std::optional<double> passed;
        std::optional<double> stored;
        std::optional<double> shown;
    } cases[] = {
        {"0.4 apart", 91.4, std::nullopt, std::nullopt},
        {"0.5 apart", 91.5, std::nullopt, 91.5},
        {"below by 0.5", 90.5, std::nullopt, 90.5},
        {"the passed figure wins over the sample's", 91.2, 95.0, std::nullopt},
        {"the sample's own when none is passed", std::nullopt, 95.0, 95.0},
        {"none at all", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto history = monthly(utc(2025, 1, 5), {91.0});
        history.back().systemHealthPercent = c.stored;
        const BatteryAgingSection s{history, c.passed};
        EXPECT_EQ(s.systemShown(), c.shown) << c.what;
    }
    const BatteryAgingSection one{monthly(utc(2025, 1, 5), {91.0}), 93.0};
    EXPECT_EQ(one.systemLine(),
              "The controller also declares 93% — its own figure, ours is the measured one. The desktop's power "
              "settings may compute theirs differently, so the number there can differ from both.");
}
