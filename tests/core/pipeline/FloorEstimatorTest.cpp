/*
 * Checks FloorEstimator, which learns a per-key floor wattage (an anchor) from readings, stores it
 * in preferences and answers estimates from a rail reading, the anchor or a prior. Each group of
 * three readings yields a minute minimum, and minima older than 720 minutes drop out. The lowest
 * remaining minimum is the candidate the anchor moves toward. When the anchor moves, it drops to a
 * lower candidate at once but rises only 0.05 W per elapsed minute, staying within 4.5..7.5 W. A
 * fresh estimator built on the same preferences sees what an earlier one stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pipeline/FloorEstimator.h"

using namespace vantorel;

namespace {
const Instant t0 = Instant::fromMillis(1'714'566'000'000); // 2024-05-01T12:20:00Z
Instant minutes(double m) { return t0.addingSeconds(m * 60); }
const std::string key = "false|5|true";
using Source = FloorEstimator::Source;
using Confidence = FloorEstimator::Confidence;

// Feeds three equal readings so one minute minimum of w is recorded at `at`.
void learn(FloorEstimator& f, double w, Instant at, const std::string& k = key) {
    for (int i = 0; i < 3; ++i) f.record(w, at, k, true);
}
} // namespace

TEST(FloorEstimator, FloorIsTheMaximumOfThreeReadings) {
    MemoryPreferences prefs;
    FloorEstimator f(prefs, t0);
    f.record(6.0, t0, key, true);
    f.record(5.0, t0, key, true);
    EXPECT_FALSE(f.anchor(key)); // nothing learned before three readings
    f.record(7.0, t0, key, true);
    ASSERT_TRUE(f.anchor(key));
    EXPECT_DOUBLE_EQ(f.anchor(key)->watts, 7.0);
    EXPECT_TRUE(f.anchor(key)->everLearned);
    f.record(5.5, t0, key, true); // max(5.0, 7.0, 5.5)
    EXPECT_DOUBLE_EQ(f.anchor(key)->watts, 7.0);
}

TEST(FloorEstimator, IgnoresLowReadingsAndDisplayOff) {
    MemoryPreferences prefs;
    FloorEstimator f(prefs, t0);
    // A 2.99 W reading, NaN readings and display-off readings are all dropped, so nothing is
    // learned or written to preferences.
    for (double w : {2.99, std::nan(""), 6.0})
        for (int i = 0; i < 3; ++i) f.record(w, t0, key, w == 6.0 ? false : true);
    EXPECT_FALSE(f.anchor(key));
    EXPECT_FALSE(prefs.contains(FloorEstimator::defaultsKey));
}

TEST(FloorEstimator, AnchorRisesSlowlyAndDropsAtOnce) {
    struct Case {
        double anchorW;
        double candidate;
        double minutesLater;
        double expected;
        bool learned;
    };
    const Case cases[] = {
        {5.0, 6.0, 10, 5.5, true},   // relaxes by 0.05 W per minute
        {5.0, 6.0, 200, 7.5, true},  // rises past the candidate, capped at 7.5
        {5.0, 3.8, 10, 4.5, true},   // drops to the candidate, raised to 4.5
    };
    // Worked: 10 minutes at 0.05 W gives 5.0 + 0.5 = 5.5. 200 minutes would add 10 W but stops at
    // 7.5. A 3.8 W candidate is taken at once and lifted to the 4.5 W minimum.
    for (const auto& c : cases) {
        MemoryPreferences prefs;
        FloorEstimator f(prefs, t0);
        learn(f, c.anchorW, t0);
        // Another key keeps the recent readings apart; the candidate is taken alone at the later minute.
        FloorEstimator g(prefs, t0);
        ASSERT_DOUBLE_EQ(g.anchor(key)->watts, c.anchorW);
        learn(g, c.candidate, minutes(c.minutesLater));
        EXPECT_NEAR(g.anchor(key)->watts, c.expected, 1e-9) << c.candidate << " after " << c.minutesLater;
        EXPECT_EQ(g.anchor(key)->everLearned, c.learned);
    }
}

TEST(FloorEstimator, MinuteMinimaKeepTheLowerAndAgeOutAfter720Minutes) {
    MemoryPreferences prefs;
    FloorEstimator f(prefs, t0);
    learn(f, 6.0, t0);
    learn(f, 5.0, t0.addingSeconds(10)); // same minute: keep the lower
    EXPECT_DOUBLE_EQ(f.anchor(key)->watts, 5.0);

    // A 720-minute-old entry stays, a 721-minute-old one is dropped: watch the candidate.
    MemoryPreferences p2;
    FloorEstimator g(p2, t0);
    learn(g, 4.6, t0);
    learn(g, 7.0, minutes(720)); // candidate still 4.6 -> anchor stays 4.6
    EXPECT_DOUBLE_EQ(g.anchor(key)->watts, 4.6);
    learn(g, 7.0, minutes(721)); // 4.6 is 721 minutes old now: candidate 7.0, anchor relaxes
    // The rise counts from the anchor's last update at minute 720, so one minute adds 0.05 W.
    EXPECT_NEAR(g.anchor(key)->watts, 4.6 + 0.05, 1e-9);
}

TEST(FloorEstimator, EstimateRailsAnchorsAndPriors) {
    MemoryPreferences prefs;
    FloorEstimator f(prefs, t0);
    learn(f, 7.0, t0);
    // 6.0 W is below the 7.0 W anchor, so the rail reading wins at 90 %, giving 5.4 W. At 10 W the
    // anchor applies, and a key with no anchor falls back to the 7.5 W prior.
    EXPECT_EQ(f.estimate(6.0, key, false), (FloorEstimator::Estimate{6.0 * 0.9, Source::rail, Confidence::normal}));
    EXPECT_EQ(f.estimate(10, key, false), (FloorEstimator::Estimate{7.0, Source::anchor, Confidence::normal}));
    EXPECT_EQ(f.estimate(10, "true|5|true", false), (FloorEstimator::Estimate{7.5, Source::prior, Confidence::normal}));
    // The last argument lowers confidence only where no learned anchor exists.
    EXPECT_EQ(f.estimate(10, "true|5|true", true).confidence, Confidence::low);
    EXPECT_EQ(f.estimate(10, key, true).confidence, Confidence::normal); // learned anchor

    // At minute 800 the 7.0 minute has aged out, so the 9.0 candidate pulls the anchor upward and
    // the source reports relaxing.
    learn(f, 9.0, minutes(800)); // the 7.0 minute aged out: relaxes all the way up
    EXPECT_EQ(f.estimate(10, key, false).source, Source::relaxing);
    EXPECT_EQ(f.estimate(10, key, false), f.estimate(10, key, false)); // reading only
}

TEST(FloorEstimator, NotLearnedAnchorIsAPrior) {
    MemoryPreferences prefs;
    prefs.setJson(FloorEstimator::defaultsKey,
                  Json{{key, {{"w", 7.0}, {"t", t0.seconds() - 60}, {"l", 0}}}});
    FloorEstimator f(prefs, t0);
    EXPECT_EQ(f.estimate(10, key, false), (FloorEstimator::Estimate{7.0, Source::prior, Confidence::normal}));
}

TEST(FloorEstimator, SavesAnchorsAndRestoresOnlyTrustworthyOnes) {
    MemoryPreferences prefs;
    {
        FloorEstimator f(prefs, t0);
        learn(f, 5.0, t0);
    }
    // Each stored record holds watts under "w", the learned flag under "l" and the time in seconds
    // under "t".
    auto stored = prefs.getJson(FloorEstimator::defaultsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[key]["w"], 5.0);
    EXPECT_EQ((*stored)[key]["l"], 1);
    EXPECT_DOUBLE_EQ((*stored)[key]["t"].get<double>(), t0.seconds());

    const double now = t0.seconds();
    prefs.setJson(FloorEstimator::defaultsKey,
                  Json{{"zero", {{"w", 0.0}, {"t", now}}},
                       {"old", {{"w", 6.0}, {"t", now - 15 * 86400}}},
                       {"future", {{"w", 6.0}, {"t", now + 3600}}},
                       {"nullw", {{"w", nullptr}, {"t", now}}},
                       {"text", {{"w", "6"}, {"t", now}}},
                       {"notdict", 3},
                       {"high", {{"w", 9.0}, {"t", now - 60}}},
                       {"nol", {{"w", 6.0}, {"t", now - 60}}}});
    FloorEstimator f(prefs, t0);
    // These are rejected on restore: zero watts, a 15-day-old time, a future time, null or text
    // watts, and an entry that is not an object.
    for (const char* k : {"zero", "old", "future", "nullw", "text", "notdict"}) EXPECT_FALSE(f.anchor(k)) << k;
    ASSERT_TRUE(f.anchor("high"));
    EXPECT_DOUBLE_EQ(f.anchor("high")->watts, 9.0); // not clamped on restore
    // The restored 9.0 W anchor is used as is, although learning caps the anchor at 7.5 W; a
    // record without "l" restores as not learned.
    EXPECT_DOUBLE_EQ(f.estimate(20, "high", false).watts, 9.0);
    EXPECT_FALSE(f.anchor("nol")->everLearned);
}

TEST(FloorEstimator, LearnsPerDisplayStateAndDoubtsUnfamiliarOnes) {
    MemoryPreferences prefs;
    FloorEstimator f(prefs, t0);
    DisplayState panel;
    panel.backlightMicroAmps = 0.72;
    panel.backlightMaxMicroAmps = 1;
    // The DisplayState overload derives the key itself; this panel lands under "false|7|true".
    for (int i = 0; i < 3; ++i) f.record(5.0, t0, panel);
    EXPECT_EQ(f.estimate(10, panel), (FloorEstimator::Estimate{5.0, Source::anchor, Confidence::normal}));
    ASSERT_TRUE(f.anchor("false|7|true"));

    DisplayState dark = panel;
    dark.isDisplayOn = false; // never learns with the display off
    for (int i = 0; i < 3; ++i) f.record(4.0, t0, dark);
    EXPECT_EQ(f.estimate(10, dark), (FloorEstimator::Estimate{7.5, Source::prior, Confidence::normal}));

    DisplayState docked = panel;
    docked.externalDisplayCount = 1;
    // An external display changes the key, so with nothing learned there yet confidence is low;
    // three readings then make it normal.
    EXPECT_EQ(f.estimate(10, docked).confidence, Confidence::low);
    for (int i = 0; i < 3; ++i) f.record(6.0, t0, docked);
    EXPECT_EQ(f.estimate(10, docked).confidence, Confidence::normal);
}
