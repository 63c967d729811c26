/*
 * Tests how BatteryWear holds back a rise in battery health unless the cycle count shows a
 * replaced pack, and how it measures the time covered by health samples. Samples share a fixed
 * base instant, offset by whole or fractional days.
 */
#include <gtest/gtest.h>

#include "core/analysis/BatteryWear.h"

using namespace vantorel;

namespace {

const Instant t0 = Instant::fromSeconds(1'700'000'000);

// The id comes from the day offset and the system health is fixed at 90, so samples differ only in
// the fields passed here.
BatteryHealthSample sample(double health, std::optional<std::int64_t> cycles, double daysAfter = 0) {
    BatteryHealthSample s;
    s.id = "h" + std::to_string(daysAfter);
    s.measuredAt = t0.addingSeconds(daysAfter * 86'400);
    s.healthPercent = health;
    s.cycleCount = cycles;
    s.systemHealthPercent = 90;
    return s;
}

} // namespace

TEST(BatteryWear, ARiseIsShownOnlyForAReplacedBattery) {
    struct Case {
        const char* name;
        BatteryHealthSample next;
        std::optional<BatteryHealthSample> previous;
        double kept;
    } cases[] = {
        {"no previous", sample(91, 310, 30), std::nullopt, 91},
        {"91 after 89, cycles 300 -> 310", sample(91, 310, 30), sample(89, 300), 89},
        {"91 after 89, cycles 300 -> 12", sample(91, 12, 30), sample(89, 300), 91},
        {"91 after 89, new cycles absent", sample(91, std::nullopt, 30), sample(89, 300), 89},
        {"91 after 89, old cycles absent", sample(91, 310, 30), sample(89, std::nullopt), 89},
        {"equal", sample(89, 310, 30), sample(89, 300), 89},
        {"lower", sample(85, 310, 30), sample(89, 300), 85},
    };
    // A rise from 89 to 91 is kept only when the cycle count falls, 300 to 12; if the count grows
    // or either count is missing the previous 89 stays, while an equal or lower reading is used as
    // is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = BatteryWear::clamped(c.next, c.previous);
        EXPECT_DOUBLE_EQ(kept.healthPercent, c.kept);
        EXPECT_DOUBLE_EQ(BatteryWear::displayedPercent(c.next, c.previous), c.kept);
        // Everything but the health is the new sample's.
        auto expected = c.next;
        expected.healthPercent = c.kept;
        EXPECT_EQ(kept, expected);
    }
}

TEST(BatteryWear, MonthsSpanned) {
    EXPECT_EQ(BatteryWear::monthsSpanned({}), 0);
    EXPECT_EQ(BatteryWear::monthsSpanned({sample(90, 1)}), 0);
    EXPECT_EQ(BatteryWear::monthsSpanned({sample(90, 1), sample(90, 2)}), 0);
    EXPECT_EQ(BatteryWear::monthsSpanned({sample(90, 1, 45), sample(90, 2)}), 2); // 1.5 goes up
    // The later sample may come first; one day less than the 45 above already drops the result to
    // 1.
    EXPECT_EQ(BatteryWear::monthsSpanned({sample(90, 1, 44), sample(90, 2)}), 1);

    // With a 3-month threshold, 90 days qualifies and 89.9 does not, no samples fail, and a zero
    // threshold accepts a single sample.
    EXPECT_FALSE(BatteryWear::spansEnoughForTrend({}, 3));
    EXPECT_TRUE(BatteryWear::spansEnoughForTrend({sample(90, 1), sample(90, 2, 90)}, 3));
    EXPECT_FALSE(BatteryWear::spansEnoughForTrend({sample(90, 1), sample(90, 2, 89.9)}, 3));
    EXPECT_TRUE(BatteryWear::spansEnoughForTrend({sample(90, 1)}, 0));
}
