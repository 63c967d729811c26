/*
 * Exercises the holder of the latest figure, which is either a mains power breakdown or battery
 * live shares, kept together with its sample instant. A figure reads as fresh while it is under 90
 * s old. A watcher arriving less than 10 s before the query also makes it fresh, whatever its age.
 * Publishing either kind replaces the other, and any publication ends the watcher grace. Clearing
 * removes both kinds for good, and observers hear only of values that actually change.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/pipeline/LiveSampleService.h"

namespace vantorel {
namespace {

// Tests use only offsets from this instant, so its value matters to none of them.
const Instant t0 = *Instant::parseIdentifier("2024-05-01T12:00:00Z");

// firstRowWatts lets a test build a breakdown that differs from the default in one row only.
ACPowerBreakdown breakdown(double firstRowWatts = 9) {
    ACPowerBreakdown b;
    b.machineWatts = 20;
    b.adapterWatts = 30;
    b.rows = {{"b:org.example.Editor", "Editor", std::nullopt, firstRowWatts, {"org.example.Editor"}, {42}, true},
              {"p:7", "worker", std::nullopt, 3, {}, {7}, false}};
    b.totalAppCount = 2;
    b.baselineWatts = 8;
    b.measuredSeconds = 30;
    return b;
}

// A different fraction gives a shares value unequal to the default, which the observer test uses
// to force a notification.
LiveShares shares(double fraction = 0.4) {
    LiveShares s;
    s.items = {{"b:org.example.Editor", "Editor", std::nullopt, fraction}};
    s.totalGroups = 1;
    s.poolFraction = fraction;
    s.measuredSeconds = 20;
    return s;
}

// Counts the notifications of every observable member.
struct Counts {
    int breakdown = 0, shares = 0, sampledAt = 0;
    std::vector<Subscription> subs;
    explicit Counts(LiveSampleService& s) {
        subs.push_back(s.observeBreakdown([this](const auto&) { ++breakdown; }));
        subs.push_back(s.observeLiveShares([this](const auto&) { ++shares; }));
        subs.push_back(s.observeSampledAt([this](const auto&) { ++sampledAt; }));
    }
    // A total that stays put shows that no member notified at all.
    int total() const { return breakdown + shares + sampledAt; }
};

TEST(LiveSampleService, StartsWithoutAFigure) {
    LiveSampleService s;
    EXPECT_FALSE(s.breakdown());
    EXPECT_EQ(s.liveShares(), LiveShares::empty());
    EXPECT_FALSE(s.sampledAt());
    EXPECT_FALSE(s.fresh(t0));
    // Before any update both figures are empty and nothing is fresh at any time.
    EXPECT_EQ(s.freshLiveShares(t0), LiveShares::empty());
}

TEST(LiveSampleService, FreshnessTable) {
    struct Case {
        const char* name;
        double sampledBefore;                 // seconds before now
        std::optional<double> watcherBefore;  // seconds before now, when a window opened after the figure
        bool fresh;
    };
    const Case cases[] = {
        {"89 s old", 89, std::nullopt, true},
        {"89.999 s old", 89.999, std::nullopt, true},
        {"90 s old", 90, std::nullopt, false},
        {"an hour old", 3600, std::nullopt, false},
        {"stamped in the future", -30, std::nullopt, true},
        {"90 s old, window opened 9.999 s ago", 90, 9.999, true},
        {"an hour old, window opened just now", 3600, 0, true},
        {"90 s old, window opened 10 s ago", 90, 10, false},
        {"90 s old, window opened 60 s ago", 90, 60, false},
    };
    for (const auto& c : cases) {
        // Each row runs once per figure kind. A breakdown must leave freshLiveShares empty, and
        // shares must leave fresh() empty, so freshness is only ever reported for the kind last
        // published.
        for (const bool onMains : {true, false}) {
            LiveSampleService s;
            // now sits 1000 s after t0, so every sample instant in the table lies after t0.
            const Instant now = t0.addingSeconds(1000);
            if (onMains)
                s.update(breakdown(), now.addingSeconds(-c.sampledBefore));
            else
                s.update(shares(), now.addingSeconds(-c.sampledBefore));
            if (c.watcherBefore) s.noteWatcherArrived(now.addingSeconds(-*c.watcherBefore));
            // From the rows: 89.999 s is fresh and 90 s is not, and a window 9.999 s old grants
            // grace while one 10 s old does not, so both limits are strict.
            if (onMains) {
                EXPECT_EQ(s.fresh(now).has_value(), c.fresh) << c.name;
                EXPECT_EQ(s.freshLiveShares(now), LiveShares::empty()) << c.name;
            } else {
                EXPECT_EQ(s.freshLiveShares(now) == shares(), c.fresh) << c.name;
                EXPECT_FALSE(s.fresh(now)) << c.name;
            }
        }
    }
}

TEST(LiveSampleService, WithoutASampleNothingIsFreshEvenRightAfterAWindowOpened) {
    LiveSampleService s;
    s.noteWatcherArrived(t0);
    // A watcher alone has nothing to revive, so nothing is fresh.
    EXPECT_FALSE(s.fresh(t0));
    EXPECT_EQ(s.freshLiveShares(t0.addingSeconds(1)), LiveShares::empty());
    // A cleared figure is gone for good, window or not.
    s.update(breakdown(), t0);
    s.clear();
    s.noteWatcherArrived(t0.addingSeconds(2));
    // The grace revives only a figure that is still held; clear() leaves none.
    EXPECT_FALSE(s.fresh(t0.addingSeconds(3)));
}

TEST(LiveSampleService, PublishingOneFigureEmptiesTheOther) {
    LiveSampleService s;
    s.update(shares(), t0);
    s.update(breakdown(), t0.addingSeconds(10));
    EXPECT_EQ(s.breakdown(), breakdown());
    EXPECT_EQ(s.liveShares(), LiveShares::empty());
    EXPECT_EQ(s.sampledAt(), t0.addingSeconds(10));
    // fresh() returns the breakdown itself, so it compares equal to the published value.
    EXPECT_EQ(s.fresh(t0.addingSeconds(11)), breakdown());
    EXPECT_EQ(s.freshLiveShares(t0.addingSeconds(11)), LiveShares::empty());

    s.update(shares(), t0.addingSeconds(20));
    EXPECT_FALSE(s.breakdown());
    EXPECT_EQ(s.liveShares(), shares());
    // The newer shares replaced the breakdown, so fresh() is empty even one second later.
    EXPECT_FALSE(s.fresh(t0.addingSeconds(21)));
    EXPECT_EQ(s.freshLiveShares(t0.addingSeconds(21)), shares());

    s.clear();
    EXPECT_FALSE(s.breakdown());
    EXPECT_EQ(s.liveShares(), LiveShares::empty());
    EXPECT_FALSE(s.sampledAt());
}

TEST(LiveSampleService, EitherPublicationEndsTheWatcherGrace) {
    for (const bool onMains : {true, false}) {
        LiveSampleService s;
        s.update(breakdown(), t0);
        const Instant opened = t0.addingSeconds(500);
        s.noteWatcherArrived(opened);
        // The figure is 505 s old here, so only the grace makes it fresh.
        ASSERT_TRUE(s.fresh(opened.addingSeconds(5)));
        // A new figure stamped long ago: without the grace it is stale at once.
        if (onMains)
            s.update(breakdown(), t0.addingSeconds(1));
        else
            s.update(shares(), t0.addingSeconds(1));
        // The replacement is 504 s old and the grace is gone, so neither kind reads as fresh.
        EXPECT_FALSE(s.fresh(opened.addingSeconds(5)));
        EXPECT_EQ(s.freshLiveShares(opened.addingSeconds(5)), LiveShares::empty());
    }
}

TEST(LiveSampleService, ObserversHearOnlyOfChanges) {
    LiveSampleService s;
    Counts n(s);
    s.update(breakdown(), t0);
    EXPECT_EQ(n.breakdown, 1);
    // Shares were empty before and stay empty, so they do not notify.
    EXPECT_EQ(n.shares, 0); // already empty
    EXPECT_EQ(n.sampledAt, 1);

    // The same breakdown at the same instant: silent.
    s.update(breakdown(), t0);
    // Still one breakdown and one instant notification: equal values are not announced.
    EXPECT_EQ(n.total(), 2);
    // One row's watts differ: the breakdown notifies, the unchanged instant does not.
    s.update(breakdown(9.5), t0);
    EXPECT_EQ(n.breakdown, 2);
    EXPECT_EQ(n.sampledAt, 1);
    // A watcher arriving changes no observable figure.
    s.noteWatcherArrived(t0.addingSeconds(1));
    // The watcher leaves the total at three: one more breakdown notification from the 9.5 W row.
    EXPECT_EQ(n.total(), 3);

    s.update(shares(), t0.addingSeconds(10));
    // Switching to shares withdraws the breakdown, which counts as a change.
    EXPECT_EQ(n.breakdown, 3); // withdrawn
    EXPECT_EQ(n.shares, 1);
    EXPECT_EQ(n.sampledAt, 2);
    s.update(shares(), t0.addingSeconds(10));
    // Repeating the shares at the same instant leaves the total at 3 + 1 + 2 = 6.
    EXPECT_EQ(n.total(), 6);
    s.update(shares(0.41), t0.addingSeconds(10));
    EXPECT_EQ(n.shares, 2);

    s.clear();
    // Clearing empties the shares and the instant, so each notifies once more.
    EXPECT_EQ(n.shares, 3);
    EXPECT_EQ(n.sampledAt, 3);
    EXPECT_EQ(n.breakdown, 3); // already absent
    s.clear();
    // A second clear finds nothing to change: 3 + 3 + 3 = 9.
    EXPECT_EQ(n.total(), 9);
}

} // namespace
} // namespace vantorel
