/*
 * Checks how session summaries fold into period totals and into one application's history.
 * PeriodTotals::make drops sessions it will not count, sums their time and charge drop, and merges
 * and ranks per-app minutes. AppPeriodHistory::make gathers a single app's appearances from the
 * sessions it counts, keeping their given order.
 */
#include <gtest/gtest.h>

#include "AnalysisFixtures.h"
#include "core/analysis/AppPeriodHistory.h"
#include "core/analysis/PeriodTotals.h"

using namespace vantorel;
using namespace vantorel::testing_support;

TEST(PeriodTotals, NoSessionsGiveZeroes) {
    auto t = PeriodTotals::make({}, 7);
    // The number of days is carried through unchanged even when there are no sessions.
    EXPECT_EQ(t, (PeriodTotals{0, 0, 0, 0, 7, {}, 0}));
}

// Going by the trailing comments, the helper's fifth argument is watt-hours: 2 over 1'800 s is 4
// W. Five sessions are skipped: no energy, 40 % measured time, averages of 61 and 62 W, and no
// measured time together with no baseline share. Only fine and baselineOnly are kept.
TEST(PeriodTotals, SkipsWhatIsNotTrustworthyOrHasNoShares) {
    auto noEnergy = session(at(0), 3'600, 80, 70, 0);
    auto partlyMeasured = session(at(0), 3'600, 80, 70);
    partlyMeasured.measuredSeconds = 0.4 * 3'600;
    auto hot = session(at(0), 3'600, 80, 70, 61);
    auto noShares = session(at(0), 3'600, 80, 70);
    noShares.measuredSeconds = 0;
    noShares.baselineShare = 0;
    auto fine = session(at(0), 1'800, 80, 70, 2);         // 4 W
    auto tooHot = session(at(0), 1'800, 80, 70, 31);      // 62 W
    auto baselineOnly = session(at(0), 1'800, 80, 70, 2); // shares from the baseline alone
    baselineOnly.measuredSeconds = 0;
    baselineOnly.baselineShare = 0.4;

    auto t = PeriodTotals::make({noEnergy, partlyMeasured, hot, noShares, fine, tooHot, baselineOnly}, 7);
    EXPECT_EQ(t.sessionCount, 2);
    EXPECT_EQ(t.skippedCount, 5);
    // Only fine adds measured seconds, because baselineOnly has none. Each kept session drops 10
    // points, which gives 20.
    EXPECT_DOUBLE_EQ(t.measuredSeconds, 1'800);
    EXPECT_DOUBLE_EQ(t.chargeDropPoints, 20);
}

TEST(PeriodTotals, SumsMinutesSharesAndCharge) {
    auto a = withApp(withApp(session(at(0), 3'600, 80, 60), "Editor", 0.5), "Browser", 0.25);
    a.topApps[0].iconPath = std::nullopt;
    a.baselineShare = 0.2;
    auto b = withApp(session(at(10'000), 1'800, 80, 85), "Editor", 1.0);
    b.topApps[0].iconPath = "/icons/editor.png"; // later appearances do not replace the first icon
    b.baselineShare = 0.5;
    auto t = PeriodTotals::make({a, b}, 4);

    EXPECT_DOUBLE_EQ(t.chargeDropPoints, 20); // 80 -> 85 adds nothing
    // Editor has 0.5 × 60 + 1.0 × 30 = 60 minutes and Browser has 0.25 × 60 = 15. Shares are taken
    // over all 90 session minutes, so Editor gets 60/90.
    ASSERT_EQ(t.apps.size(), 2u);
    EXPECT_EQ(t.apps[0].name, "Editor");
    EXPECT_DOUBLE_EQ(t.apps[0].minutes, 60);
    EXPECT_NEAR(t.apps[0].share, 0.6667, 1e-4);
    EXPECT_EQ(t.apps[0].iconPath, std::nullopt);
    EXPECT_DOUBLE_EQ(t.apps[1].minutes, 15);
    // The baseline share is weighted by session length: (720 + 900) / 5'400 = 0.3.
    EXPECT_NEAR(t.baselineShare, (0.2 * 3'600 + 0.5 * 1'800) / 5'400, 1e-12);
    // 20 points is 0.2 of a full charge. Over 4 days, 1.5 hours and 20 points give 0.375 hours and
    // 5 points a day.
    EXPECT_DOUBLE_EQ(t.fullCharges(), 0.2);
    EXPECT_DOUBLE_EQ(t.hoursPerDay(), 1.5 / 4);
    EXPECT_DOUBLE_EQ(t.chargePointsPerDay(), 5);

    t.days = 0;
    EXPECT_DOUBLE_EQ(t.hoursPerDay(), 0);
    EXPECT_DOUBLE_EQ(t.chargePointsPerDay(), 0);
}

TEST(PeriodTotals, EqualMinutesOrderByName) {
    // c has 0.3 × 60 = 18 minutes, and a and b have 12 each, so the tie between a and b falls to
    // name order.
    auto s = withApp(withApp(withApp(session(at(0), 3'600, 80, 60), "b", 0.2), "a", 0.2), "c", 0.3);
    auto t = PeriodTotals::make({s}, 1);
    ASSERT_EQ(t.apps.size(), 3u);
    EXPECT_EQ(t.apps[0].name, "c");
    EXPECT_EQ(t.apps[1].name, "a");
    EXPECT_EQ(t.apps[2].name, "b");
}

TEST(AppPeriodHistory, AppearancesFollowTheCountedSessions) {
    EXPECT_EQ(AppPeriodHistory::make("Editor", std::nullopt, {}),
              (AppPeriodHistory{"Editor", std::nullopt, {}, 0, 0, 0}));

    auto s1 = withApp(session(at(20'000), 3'600, 80, 70), "Other", 0.9);
    auto s2 = withApp(withApp(session(at(10'000), 3'600, 80, 70), "editor", 0.3), "Editor", 0.5);
    auto s3 = session(at(0), 3'600, 80, 70);
    auto untrusted = withApp(session(at(30'000), 3'600, 80, 70, 75), "Editor", 0.9); // 75 W
    auto h = AppPeriodHistory::make("Editor", "/icons/e.png", {untrusted, s1, s2, s3});
    // The 75 W run is left out, so three sessions of 60 minutes count. Only the exact-case Editor
    // in s2 matches: 0.5 × 60 = 30 minutes, which is 30 of 180.
    EXPECT_EQ(h.sessionsTotal, 3);
    ASSERT_EQ(h.appearanceCount(), 1);
    EXPECT_EQ(h.appearances[0].id(), s2.id);
    EXPECT_DOUBLE_EQ(h.appearances[0].share, 0.5);
    EXPECT_DOUBLE_EQ(h.appearances[0].minutes, 30);
    EXPECT_DOUBLE_EQ(h.totalMinutes, 30);
    EXPECT_DOUBLE_EQ(h.share, 30.0 / 180.0);
    EXPECT_EQ(h.iconPath, "/icons/e.png");

    // Order of the given sessions is kept.
    auto s4 = withApp(session(at(40'000), 3'600, 80, 70), "Editor", 0.1);
    auto h2 = AppPeriodHistory::make("Editor", std::nullopt, {s4, s2});
    ASSERT_EQ(h2.appearanceCount(), 2);
    EXPECT_EQ(h2.appearances[0].id(), s4.id);
    EXPECT_EQ(h2.appearances[1].id(), s2.id);
}
