/*
 * Tests the accumulator that sums per-group energy over accepted sampling intervals and turns
 * those sums into ranked fractions of a pool. An interval from 1 to 40 s is accepted. A longer
 * one, or any interval after a gap, resets everything. A shorter one or NaN is ignored and leaves
 * the sums intact. System groups and non-positive energies add time but no bucket. Shares split
 * the pool, clamped to 0..1, in proportion to energy, sorted by energy and then identifier, and
 * cut to a requested count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pipeline/LiveShareAccumulator.h"

namespace vantorel {
namespace {

GroupEnergyImpact group(std::string id, double energy, bool isSystem = false,
                        std::optional<std::string> path = std::nullopt, std::string name = "") {
    GroupEnergyImpact g;
    g.id = std::move(id);
    // An empty name falls back to the id, so groups can be built from identifiers alone.
    g.name = name.empty() ? g.id : std::move(name);
    g.energy = energy;
    g.isSystem = isSystem;
    g.appBundlePath = std::move(path);
    return g;
}

TEST(LiveShareAccumulator, FreshAccumulatorIsEmpty) {
    LiveShareAccumulator acc;
    // A fresh accumulator yields the empty shares value whatever limit and pool are asked for.
    EXPECT_EQ(acc.shares(10, 1), LiveShares::empty());
    EXPECT_TRUE(acc.energyByGroup().empty());
}

TEST(LiveShareAccumulator, IntervalRules) {
    struct Case {
        double interval;
        bool afterGap;
        bool accepted;
        double secondsAfter; // measured seconds after a first accepted 10 s sample
        double energyAfter;  // bucket "a" after it
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {40, false, true, 50, 3},   // the longest accepted
        {1, false, true, 11, 3},    // the shortest accepted
        {40.5, false, false, 0, 0}, // too long: reset
        {41, false, false, 0, 0},
        {10, true, false, 0, 0},    // after a gap: reset
        {0.5, false, false, 10, 2}, // too short: ignored, sums kept
        {nan, false, false, 10, 2},
    };
    for (const auto& c : cases) {
        LiveShareAccumulator acc;
        ASSERT_TRUE(acc.add({group("a", 2)}, 10, false));
        EXPECT_EQ(acc.add({group("a", 1)}, c.interval, c.afterGap), c.accepted) << c.interval;
        EXPECT_DOUBLE_EQ(acc.measuredSeconds(), c.secondsAfter) << c.interval;
        const auto energy = acc.energyByGroup();
        // After a reset bucket "a" no longer exists, hence the count check before at().
        EXPECT_DOUBLE_EQ(energy.count("a") ? energy.at("a") : 0.0, c.energyAfter) << c.interval;
    }
}

TEST(LiveShareAccumulator, SystemAndEmptyGroupsGetNoBucketButTimeCounts) {
    LiveShareAccumulator acc;
    // Only "a" gets a bucket: "sys" is a system group, and "z" and "n" have zero and negative
    // energy. All four still contribute the interval's 10 s.
    EXPECT_TRUE(acc.add({group("sys", 5, true), group("z", 0), group("n", -1), group("a", 3)}, 10, false));
    EXPECT_TRUE(acc.add({group("a", 1)}, 10, false));
    EXPECT_DOUBLE_EQ(acc.measuredSeconds(), 20);
    EXPECT_EQ(acc.energyByGroup(), (std::map<std::string, double>{{"a", 4}}));
}

TEST(LiveShareAccumulator, SharesDividePoolClampedToOne) {
    struct Case {
        double pool;
        double big, small, poolFraction;
    };
    // With energies 3 and 1 the split is 3/4 and 1/4 of the pool. A pool of 0.8 gives 0.6 and 0.2,
    // 1.4 is clamped to 1 giving 0.75 and 0.25, and negative or NaN pools give 0.
    const Case cases[] = {{0.8, 0.6, 0.2, 0.8}, {1.4, 0.75, 0.25, 1}, {-0.2, 0, 0, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}};
    LiveShareAccumulator acc;
    acc.add({group("b", 1), group("a", 3)}, 10, false);
    for (const auto& c : cases) {
        // The largest size_t as the limit means no cut.
        const auto s = acc.shares(std::numeric_limits<std::size_t>::max(), c.pool);
        ASSERT_EQ(s.items.size(), 2u);
        EXPECT_EQ(s.items[0].id, "a");
        EXPECT_DOUBLE_EQ(s.items[0].consumedFraction, c.big);
        EXPECT_DOUBLE_EQ(s.items[1].consumedFraction, c.small);
        EXPECT_DOUBLE_EQ(s.poolFraction, c.poolFraction);
        EXPECT_DOUBLE_EQ(s.measuredSeconds, 10);
        EXPECT_EQ(s.totalGroups, 2);
    }
}

TEST(LiveShareAccumulator, OrderCutAndBucketNaming) {
    LiveShareAccumulator acc;
    // Energies are a 4, b 3, c 2, d 1 and e 1.
    acc.add({group("e", 1), group("d", 1), group("c", 2), group("b", 3), group("a", 4)}, 10, false);
    const auto s = acc.shares(3, 1);
    ASSERT_EQ(s.items.size(), 3u);
    // The cut keeps three items but totalGroups still counts all five groups.
    EXPECT_EQ(s.totalGroups, 5);
    EXPECT_EQ(s.items[0].id, "a");
    // Equal energy: ascending identifiers.
    const auto all = acc.shares(10, 1);
    EXPECT_EQ(all.items[3].id, "d");
    EXPECT_EQ(all.items[4].id, "e");

    LiveShareAccumulator named;
    named.add({group("a:/x", 1, false, "/Applications/X.app", "Old")}, 10, false);
    // The second sample renames the group and carries no bundle path.
    named.add({group("a:/x", 1, false, std::nullopt, "New")}, 10, false);
    const auto item = named.shares(1, 1).items.at(0);
    EXPECT_EQ(item.name, "New");
    // The later name wins, while the icon path from the earlier sample is kept.
    EXPECT_EQ(item.iconPath, std::optional<std::string>("/Applications/X.app"));
}

} // namespace
} // namespace vantorel
