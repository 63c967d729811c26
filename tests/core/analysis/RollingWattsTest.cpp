/*
 * Checks three small analysis helpers. RollingWatts keeps readings of watts over an interval that
 * are no older than its span, 90 s here, and averages them weighted by interval. Dominance finds
 * the first share strictly above half. BaselineSplit derives the screen-and-system remainder from
 * a total and two parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/analysis/BaselineSplit.h"
#include "core/analysis/Dominance.h"
#include "core/analysis/RollingWatts.h"

using namespace vantorel;

namespace {
const Instant rollingStart = Instant::fromMillis(1'714'566'000'000);
Instant rollingAt(double s) { return rollingStart.addingSeconds(s); }
} // namespace

TEST(RollingWatts, WeightsByTime) {
    RollingWatts r(90);
    r.add(10, 30, rollingAt(0));
    r.add(20, 10, rollingAt(30));
    ASSERT_TRUE(r.average());
    // (10 × 30 + 20 × 10) / 40 = 12.5, over 40 measured seconds.
    EXPECT_DOUBLE_EQ(*r.average(), 12.5);
    EXPECT_DOUBLE_EQ(r.measuredSeconds(), 40);
}

TEST(RollingWatts, DropsSamplesOlderThanTheSpanButKeepsTheEdge) {
    RollingWatts r(90);
    r.add(100, 10, rollingAt(0));
    r.add(10, 10, rollingAt(50));
    r.add(20, 30, rollingAt(91)); // the first is 91 s old now
    EXPECT_DOUBLE_EQ(*r.average(), (10 * 10 + 20 * 30) / 40.0);
    EXPECT_DOUBLE_EQ(r.measuredSeconds(), 40);

    RollingWatts edge(90);
    edge.add(100, 10, rollingAt(0));
    edge.add(0, 10, rollingAt(90)); // exactly 90 s old stays
    // (100 × 10 + 0 × 10) / 20 = 50, with both readings kept.
    EXPECT_DOUBLE_EQ(*edge.average(), 50);
}

TEST(RollingWatts, IgnoresReadingsThatWouldPoisonTheAverage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double watts, interval;
    };
    // Non-finite watts, and intervals that are zero, negative or non-finite, are ignored, so the
    // 12 W reading stands alone.
    for (const Case c : {Case{nan, 10}, Case{inf, 10}, Case{-inf, 10}, Case{10, 0}, Case{10, -5}, Case{10, nan},
                         Case{10, inf}}) {
        RollingWatts r(90);
        r.add(12, 10, rollingAt(0));
        r.add(c.watts, c.interval, rollingAt(1));
        EXPECT_DOUBLE_EQ(*r.average(), 12) << c.watts << " " << c.interval;
        EXPECT_DOUBLE_EQ(r.measuredSeconds(), 10);
    }
    RollingWatts zero(90);
    zero.add(0, 10, rollingAt(0));
    zero.add(-2, 10, rollingAt(1)); // zero and negative finite watts are readings too
    // (0 × 10 + (−2) × 10) / 20 = −1.
    EXPECT_DOUBLE_EQ(*zero.average(), -1);
}

TEST(RollingWatts, EmptyAndResetHaveNoAverage) {
    RollingWatts r(90);
    EXPECT_FALSE(r.average());
    EXPECT_EQ(r.measuredSeconds(), 0);
    r.add(5, 10, rollingAt(0));
    r.reset();
    EXPECT_FALSE(r.average());
    EXPECT_EQ(r.measuredSeconds(), 0);
}

TEST(Dominance, FirstShareStrictlyAboveHalf) {
    // A share of exactly half is not enough. The result is the index of the first share above
    // half.
    EXPECT_FALSE(Dominance::leader({0.5, 0.4}));
    EXPECT_EQ(Dominance::leader({0.3, 0.6, 0.7}), 1u);
    EXPECT_FALSE(Dominance::leader({}));
}

TEST(BaselineSplit, RemainderFromThePartsAsGiven) {
    // The rows are screen and system, then CPU without owner, then graphics. 1.0 − 0.7 − 0.5 falls
    // below zero and shows as 0.
    EXPECT_EQ(BaselineSplit::rows(1.0, 0.7, 0.5), (BaselineSplit::Rows{0, 0.7, 0.5}));
    // The remainder uses −0.2 as given, 1.0 + 0.2 − 0.3 = 0.9, while the CPU row shows 0.
    const auto r = BaselineSplit::rows(1.0, -0.2, 0.3);
    EXPECT_NEAR(r.screenAndSystem, 0.9, 1e-12);
    EXPECT_EQ(r.cpuWithoutOwner, 0);
    EXPECT_EQ(r.graphics, 0.3);
}
