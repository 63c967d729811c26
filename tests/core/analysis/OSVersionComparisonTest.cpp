/*
 * Tests OSVersionComparison::make, which compares power use between the two most recent OS
 * versions found in the sessions. Fixtures are runs of hour-long sessions of one version, an hour
 * apart, with each version's run placed far from the others and joined into one list.
 */
#include <gtest/gtest.h>

#include "AnalysisFixtures.h"
#include "core/analysis/OSVersionComparison.h"

using namespace vantorel;
using namespace vantorel::testing_support;

namespace {

// n sessions of one version, an hour each, ending before `lastEnd`.
std::vector<SessionSummary> runs(const std::string& version, int n, Instant lastEnd, double wh = 6,
                                 double start = 80, double end = 70) {
    // Session i starts 2i + 1 hours before lastEnd, so the first one ends at lastEnd and each
    // later one two hours earlier.
    std::vector<SessionSummary> out;
    for (int i = 0; i < n; ++i) {
        auto s = session(lastEnd.addingSeconds(-3'600.0 * (2 * i + 1)), 3'600, start, end, wh);
        s.osVersion = version;
        out.push_back(s);
    }
    return out;
}

std::vector<SessionSummary> join(std::initializer_list<std::vector<SessionSummary>> parts) {
    std::vector<SessionSummary> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(OSVersionComparison, NeedsTwoVersionsOfTenSessions) {
    // A comparison needs two versions with at least ten sessions each; sessions without a version
    // are ignored, and twenty of one version alone are not enough.
    EXPECT_FALSE(OSVersionComparison::make({}));
    EXPECT_FALSE(OSVersionComparison::make(runs("15.1", 20, at(0))));
    auto unversioned = runs("x", 10, at(0));
    for (auto& s : unversioned) s.osVersion = std::nullopt;
    EXPECT_FALSE(OSVersionComparison::make(join({unversioned, runs("15.1", 10, at(-100'000))})));
    EXPECT_TRUE(OSVersionComparison::make(join({runs("15.2", 10, at(0)), runs("15.1", 10, at(-100'000))})));
    EXPECT_FALSE(OSVersionComparison::make(join({runs("15.2", 9, at(0)), runs("15.1", 10, at(-100'000))})));
    EXPECT_FALSE(OSVersionComparison::make(join({runs("15.2", 10, at(0)), runs("15.1", 9, at(-100'000))})));

    // An untrustworthy session (70 W) does not count and brings a side below ten.
    auto after = runs("15.2", 10, at(0));
    after[3].energyWh = 70;
    EXPECT_FALSE(OSVersionComparison::make(join({after, runs("15.1", 10, at(-100'000))})));
}

TEST(OSVersionComparison, TheTwoMostRecentVersionsAndTheirSides) {
    auto newest = runs("15.2", 10, at(0), 6, 80, 70);
    auto middle = runs("15.1", 10, at(-100'000), 8, 80, 80); // never lost charge
    auto oldest = runs("14.7", 30, at(-300'000), 4);
    // The 14.7 sessions are the oldest and are left out, so 15.2 is after and 15.1 before; 6 Wh
    // per hour reads as 6 W and 10 points lost per hour, while 15.1 loses no charge, giving no
    // points per hour but still counting toward its ten.
    auto c = OSVersionComparison::make(join({oldest, middle, newest}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->after.version, "15.2");
    EXPECT_EQ(c->after.sessionCount, 10);
    EXPECT_DOUBLE_EQ(c->after.averageWatts, 6);
    EXPECT_EQ(c->after.pointsPerHour, 10);
    EXPECT_EQ(c->before.version, "15.1");
    EXPECT_DOUBLE_EQ(c->before.averageWatts, 8);
    EXPECT_EQ(c->before.pointsPerHour, std::nullopt);
}
