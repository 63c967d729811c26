/*
 * Tests checkedRound, which rounds a double by a chosen mode and returns nothing when the value is
 * NaN, infinite, or the rounded result does not fit the target integer type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/support/CheckedRound.h"

using namespace vantorel;

TEST(CheckedRound, ModesAndTheEdgesOfTheTarget) {
    struct Case {
        double value;
        Rounding mode;
        std::optional<long long> expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // down rounds toward negative infinity, so -0.1 gives -1; 9.2e18 still fits a long long while
    // 9.3e18 and -9.3e18 do not.
    const Case cases[] = {
        {2.5, Rounding::halfAwayFromZero, 3},
        {-2.5, Rounding::halfAwayFromZero, -3},
        {2.4999, Rounding::halfAwayFromZero, 2},
        {2.5, Rounding::halfToEven, 2},
        {3.5, Rounding::halfToEven, 4},
        {-2.5, Rounding::halfToEven, -2},
        {-3.5, Rounding::halfToEven, -4},
        {2.51, Rounding::halfToEven, 3},
        {-0.1, Rounding::down, -1},
        {99.99, Rounding::down, 99},
        {std::nan(""), Rounding::halfAwayFromZero, std::nullopt},
        {inf, Rounding::down, std::nullopt},
        {-inf, Rounding::halfToEven, std::nullopt},
        {9.3e18, Rounding::halfAwayFromZero, std::nullopt},  // past int64
        {-9.3e18, Rounding::halfAwayFromZero, std::nullopt},
        {9.2e18, Rounding::halfAwayFromZero, 9'200'000'000'000'000'000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " mode " << static_cast<int>(c.mode));
        EXPECT_EQ(checkedRound(c.value, c.mode), c.expected);
    }
}

TEST(CheckedRound, NarrowTargetsRejectWhatDoesNotFit) {
    // The range check applies to the rounded value: 2147483647.5 and -2147483648.6 round outside
    // int, and -0.6 rounds to -1, below uint8_t, while -0.4 rounds to 0 and is accepted.
    EXPECT_EQ(checkedRound<int>(2147483647.4), 2147483647);
    EXPECT_EQ(checkedRound<int>(2147483647.5), std::nullopt);
    EXPECT_EQ(checkedRound<int>(-2147483648.4), -2147483648);
    EXPECT_EQ(checkedRound<int>(-2147483648.6), std::nullopt);
    EXPECT_EQ(checkedRound<std::uint8_t>(255.4), 255);
    EXPECT_EQ(checkedRound<std::uint8_t>(-0.6), std::nullopt);
    EXPECT_EQ(checkedRound<std::uint8_t>(-0.4), 0);
}
