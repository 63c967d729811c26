/*
 * Checks which sessions BatteryLife::bands accepts and how accepted sessions are grouped into watt
 * bands with projected runtimes. Every session starts at noon through the shared fixture, and a
 * band is returned only when at least one session lands in it.
 */
#include <gtest/gtest.h>

#include "AnalysisFixtures.h"
#include "core/analysis/BatteryLife.h"

using namespace vantorel;
using namespace vantorel::testing_support;

TEST(BatteryLife, WhichSessionsQualify) {
    struct Case {
        const char* name;
        double seconds, start, end, wh;
        std::optional<double> packWh;
        bool kept;
    } cases[] = {
        {"5 points over 600 s at 1 W", 600, 80, 75, 600.0 / 3'600, std::nullopt, true},
        {"4.9 points", 600, 80, 75.1, 600.0 / 3'600, std::nullopt, false},
        {"599 s", 599, 80, 75, 599.0 / 3'600, std::nullopt, false},
        {"180.5 W", 3'600, 80, 40, 180.5, std::nullopt, false},
        {"180 W", 3'600, 80, 40, 180, std::nullopt, true},
        {"0.99 W", 3'600, 80, 40, 0.99, std::nullopt, false},
        {"no energy", 3'600, 80, 40, 0, std::nullopt, false},
        {"10 Wh over 3600 s, pack 50", 3'600, 80, 60, 10, 50, true},
        {"pack 20: ratio 2.5", 3'600, 80, 60, 10, 20, false},
        {"pack 0: no check", 3'600, 80, 60, 10, 0, true},
        {"pack 100: ratio 0.5", 3'600, 80, 60, 10, 100, true},
        {"pack 101: ratio below 0.5", 3'600, 80, 60, 10, 101, false},
    };
    // From the cases: a session needs a drop of at least 5 points over at least 600 s and an
    // average load from 1 W to 180 W; with a pack size, 10 Wh against a 20-point drop passes at
    // ratios 1 and 0.5 but fails at 2.5 and just under 0.5, and a zero pack skips that check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bands = BatteryLife::bands({session(at(0), c.seconds, c.start, c.end, c.wh)}, c.packWh);
        EXPECT_EQ(bands.size(), c.kept ? 1u : 0u);
    }
}

TEST(BatteryLife, TenWattHoursOverAnHour) {
    // Losing 20 points in an hour projects 100 points in five hours, hence 300 minutes at 10 W
    // from one session.
    auto bands = BatteryLife::bands({session(at(0), 3'600, 80, 60, 10)}, 50);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0], (BatteryLife::Band{10, 20, 10, 300, 1})); // 10 W is not below 10
    EXPECT_DOUBLE_EQ(bands[0].id(), 10);
}

TEST(BatteryLife, OnlyNonEmptyBandsInOrder) {
    auto low = session(at(0), 3'600, 90, 80, 5);          // 5 W, 600 min
    auto low2 = session(at(0), 3'600, 90, 70, 7);         // 7 W, 300 min
    auto high = session(at(0), 3'600, 90, 40, 40);        // 40 W, 120 min
    auto bands = BatteryLife::bands({high, low, low2}, std::nullopt);
    ASSERT_EQ(bands.size(), 2u);
    // Low and low2 share the lowest band, averaging 6 W and 450 minutes, the mean of 600 and 300;
    // high alone fills the open-ended band from 35 W, and the bands between are left out.
    EXPECT_EQ(bands[0], (BatteryLife::Band{0, 10, 6, 450, 2}));
    EXPECT_EQ(bands[1], (BatteryLife::Band{35, std::nullopt, 40, 120, 1}));
    // No sessions give no bands, even with a pack size.
    EXPECT_TRUE(BatteryLife::bands({}, 50).empty());
}
