/*
 * Checks that BatteryRuntime::minutes turns energy and load into minutes, 30 Wh at 10 W being 180,
 * and gives nothing when an input is missing or NaN, energy is infinite or not above zero, or the
 * load lies outside 1 W to 180 W.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/analysis/BatteryRuntime.h"

using namespace vantorel;

TEST(BatteryRuntime, MinutesOnlyForAPlausibleLoad) {
    struct Case {
        std::optional<double> wh, watts, expected;
    };
    const Case cases[] = {
        {30, 10, 180},
        {30, 1, 1800},
        {30, 180, 10},
        {30, 0.5, std::nullopt},
        {30, 200, std::nullopt},
        {0, 10, std::nullopt},
        {-5, 10, std::nullopt},
        {std::nullopt, 10, std::nullopt},
        {30, std::nullopt, std::nullopt},
        {std::nan(""), 10, std::nullopt},
        {30, std::nan(""), std::nullopt},
        {INFINITY, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        auto m = BatteryRuntime::minutes(c.wh, c.watts);
        // Checked with ASSERT so a mismatch stops the test before the expected value is
        // dereferenced.
        ASSERT_EQ(m.has_value(), c.expected.has_value());
        if (m) {
            EXPECT_DOUBLE_EQ(*m, *c.expected);
        }
    }
}
