/*
 * Tests how NightsModel reads the sleep log only when it needs to, merges what it reads with the
 * stored episodes, and opens a requested night through StatsNavigation once episodes covering it
 * are known. The fixture wires an in-memory store, two manual executors and a manual clock into
 * StatsModel, StatsNavigation and NightsModel. The log reader is a lambda that counts calls and
 * returns `log`, so each test controls both what a read returns and how many reads happen. Queued
 * work runs only when settle drains `queue` and `main`, so a test can look at the state between a
 * request and its read.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/viewmodel/NightsModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"

namespace vantorel {
namespace {

using stats_test::settle;
using stats_test::utc;
using Kind = SleepEpisode::Kind;

SleepEpisode episode(const char* at, Kind kind, double seconds) {
    // Every test episode fixes all fields other than date, kind and length, so two episodes with
    // the same date and kind differ only where a test changes them.
    return SleepEpisode::make(utc(at), kind, seconds, 60, true, SleepEpisode::WakeReason::network, std::nullopt);
}

// A night of 22:00 to 06:00 with seven hours asleep and one dark wake.
std::vector<SleepEpisode> night(const char* day) {
    // Each `(d + ...)` is a temporary whose c_str() stays valid only to the end of the full
    // expression, which is long enough because episode hands it straight to utc.
    const std::string d = day;
    return {episode((d + "T22:05:00Z").c_str(), Kind::sleep, 25'200),
            episode((d + "T02:00:00Z").c_str(), Kind::darkWake, 60)};
}

SessionGap gap(const char* from, const char* to) {
    SessionGap g;
    g.startedAt = utc(from);
    g.endedAt = utc(to);
    return g;
}

// Members are initialised in declaration order, so the clock, store, executors, `log` and `reads`
// all exist before the models that use them; the reader lambda returns `log` by value, so each
// read sees the log as it stands at that moment.
struct NightsFixture : ::testing::Test {
    ManualClock clock{utc("2025-03-05T12:00:00Z")};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    int counted = 0;
    StatsNavigation navigation{stats, [this] { ++counted; }};
    std::vector<SleepEpisode> log;
    int reads = 0;
    NightsModel nights{*db, queue, main, clock, navigation, [this] { ++reads; return log; }};

    // An ASSERT in a void helper only returns from the helper, not from the calling test.
    void store(const std::vector<SleepEpisode>& episodes) { ASSERT_TRUE(db->save(episodes).ok()); }
    void loadAndReadOnce() {
        nights.refreshSleepEpisodesIfNeeded(std::nullopt);
        settle(queue, main);
    }
};

TEST_F(NightsFixture, NightWithinTheKnownLogOpensWithoutAnotherRead) {
    // Night of 3 to 4 March, 22:00 to 06:00; the stored log runs to the 4th.
    auto stored = night("2025-03-03");
    // night() puts the dark wake at 02:00 on the same date, before the sleep starts; moving it to
    // the 4th places it inside the night, which gives the wake count of 1 checked below.
    stored[1] = episode("2025-03-04T02:00:00Z", Kind::darkWake, 60);
    stored.push_back(episode("2025-03-04T23:00:00Z", Kind::sleep, 3600));
    store(stored);
    loadAndReadOnce();
    ASSERT_EQ(reads, 1);
    navigation.statsTab().set(StatsTab{StatsTab::session});

    nights.requestNight(gap("2025-03-03T22:00:00Z", "2025-03-04T06:00:00Z"));
    // Nothing queued shows that the night was answered from episodes already in memory, without a
    // new read.
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(navigation.selectedNight());
    EXPECT_EQ(navigation.selectedNight()->summary.wakeCount, 1);
    EXPECT_EQ(navigation.statsTab().get(), StatsTab{StatsTab::history});
    EXPECT_FALSE(navigation.pendingNight().get());
    EXPECT_EQ(counted, 1);
}

TEST_F(NightsFixture, RequestBeforeTheStoredEpisodesLoadedWaitsForThem) {
    auto stored = night("2025-03-03");
    stored[1] = episode("2025-03-04T02:00:00Z", Kind::darkWake, 60);
    stored.push_back(episode("2025-03-04T23:00:00Z", Kind::sleep, 3600));
    store(stored);
    // No read has finished yet, so the loaded list is empty and the request must stay pending
    // instead of resolving to "no night".
    nights.requestNight(gap("2025-03-03T22:00:00Z", "2025-03-04T06:00:00Z"));
    EXPECT_FALSE(navigation.selectedNight()) << "not from an empty list";
    EXPECT_TRUE(navigation.pendingNight().get());
    settle(queue, main);
    // The stored log covers the night, but it was never read: one read, then open.
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(navigation.selectedNight());
    EXPECT_TRUE(nights.sleepEpisodesLoaded());
}

TEST_F(NightsFixture, LaterNightStartsAReadAndOpensOnlyAfterTheMerge) {
    loadAndReadOnce();
    log = night("2025-03-04");
    log[1] = episode("2025-03-05T02:00:00Z", Kind::darkWake, 60);
    const auto g = gap("2025-03-04T22:00:00Z", "2025-03-05T06:00:00Z");
    nights.requestNight(g);
    // The read is queued up to the gap's end, and that end is what marks the second request below
    // as already asked for.
    EXPECT_EQ(nights.sleepEpisodesAskedUpTo(), g.endedAt);
    EXPECT_FALSE(navigation.selectedNight());

    // A second request for the same end while that read is queued reads
    // nothing and is resolved at once from what is known (nothing opens).
    nights.requestNight(g);
    EXPECT_FALSE(navigation.pendingNight().get());
    EXPECT_FALSE(navigation.selectedNight());

    settle(queue, main);
    EXPECT_EQ(reads, 2);
    // The second request cleared the pending one, so the merge opens nothing, even though the
    // episodes now cover the night; asking again opens it from memory.
    EXPECT_FALSE(navigation.selectedNight()) << "the first request is no longer pending";
    EXPECT_EQ(nights.sleepEpisodes().get().size(), 2u);
    EXPECT_EQ(db->sleepEpisodes().size(), 2u) << "read episodes are stored";

    nights.requestNight(g);
    EXPECT_TRUE(navigation.selectedNight());
}

TEST_F(NightsFixture, LogIsReadAtMostDailyWithoutANewDate) {
    loadAndReadOnce();
    struct Case {
        double after;
        bool reads;
    } cases[] = {{3600, false}, {86'399, false}, {86'400, true}};
    const Instant first = *nights.sleepEpisodesReadAt();
    for (const auto& c : cases) {
        clock.setWall(first.addingSeconds(c.after));
        EXPECT_EQ(nights.refreshSleepEpisodesIfNeeded(std::nullopt), c.reads) << c.after;
    }
    settle(queue, main);
    EXPECT_EQ(reads, 2);
}

TEST_F(NightsFixture, ReadEpisodeReplacesTheStoredOneOfTheSameDateAndKind) {
    const auto stored = episode("2025-03-04T02:00:00Z", Kind::darkWake, 60);
    store({stored, episode("2025-03-04T01:00:00Z", Kind::sleep, 600)});
    auto read = stored;
    read.seconds = 120;
    read.requester = "backupd";
    log = {read, episode("2025-03-04T03:00:00Z", Kind::wake, 0)};
    loadAndReadOnce();
    const auto known = nights.sleepEpisodes().get();
    // The three are the stored 01:00 sleep, the read dark wake in place of the stored one with the
    // same date and kind, and the new 03:00 wake, sorted by date.
    ASSERT_EQ(known.size(), 3u);
    EXPECT_EQ(known[0].date, utc("2025-03-04T01:00:00Z"));
    EXPECT_EQ(known[1], read);
    const auto kept = db->sleepEpisodes();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].seconds, 120);
}

TEST_F(NightsFixture, GapWithoutASummaryClearsTheRequestOnly) {
    loadAndReadOnce();
    navigation.statsTab().set(StatsTab{StatsTab::battery});
    nights.requestNight(gap("2025-03-03T22:00:00Z", "2025-03-04T06:00:00Z"));
    settle(queue, main);
    EXPECT_FALSE(navigation.pendingNight().get());
    EXPECT_FALSE(navigation.selectedNight());
    EXPECT_EQ(navigation.statsTab().get(), StatsTab{StatsTab::battery});
}

TEST_F(NightsFixture, FailedReadStillHoldsOffTheNext) {
    nights.refreshSleepEpisodesIfNeeded(std::nullopt);
    settle(queue, main);
    EXPECT_EQ(reads, 1); // an empty log, as a failed read gives
    // The empty read still sets the read time, so a second refresh within the day returns false
    // and reads nothing.
    EXPECT_FALSE(nights.refreshSleepEpisodesIfNeeded(std::nullopt));
    EXPECT_EQ(reads, 1);
}

TEST(NightsMerge, ReadWinsAndTheFirstStoredStays) {
    const auto a = episode("2025-03-04T01:00:00Z", Kind::sleep, 100);
    auto a2 = a;
    a2.seconds = 200;
    auto a3 = a;
    a3.seconds = 300;
    const auto b = episode("2025-03-04T00:00:00Z", Kind::wake, 0);
    // a and a2 share date and kind: with nothing read, the first stored one, a, is kept, and b at
    // 00:00 sorts before a at 01:00.
    EXPECT_EQ(NightsModel::merged({a, a2, b}, {}), (std::vector{b, a}));
    // Both read copies match stored a; the later read one, a3, replaces it.
    EXPECT_EQ(NightsModel::merged({a, b}, {a2, a3}), (std::vector{b, a3}));
}

} // namespace
} // namespace vantorel
