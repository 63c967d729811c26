/*
 * Tests StatsModel with manual executors for the work queue and the main side, an in-memory store
 * and a fake consumption builder. Hooks in the fixture count or record each call from the model:
 * window opened, journal and consumption refreshes, and visibility on both sides. describe encodes
 * its inputs into a ConsumptionViewModel, so assertions can tell which windows reached the builder
 * and with which minWindows. Reads run on the queue executor, and results count only after the
 * main executor has run. settle drains both.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "core/viewmodel/StatsModel.h"

namespace vantorel {
namespace {

using stats_test::settle;
using stats_test::utc;
using stats_test::window;

// The fake consumption builder tells which windows it was given: covered
// minutes = window count, period watts = minWindows, horizon = first window's
// offset in minutes after 2025-03-01T00:00Z.
ConsumptionViewModel describe(const WindowList& windows, int minWindows) {
    ConsumptionViewModel m;
    // The window count is stored as covered minutes, so a value of 60 means 60 windows were passed
    // in.
    m.coveredMinutes = static_cast<double>(windows.size());
    m.periodWatts = minWindows;
    // For example, a first window at 2025-03-03T10:28:30Z gives (2 × 24 + 10) × 60 + 28.5 minutes.
    if (!windows.empty()) m.horizonMinutes = windows.front().timestamp.secondsSince(utc("2025-03-01T00:00:00Z")) / 60;
    return m;
}

struct StatsModelFixture : ::testing::Test {
    ManualClock clock{utc("2025-03-03T12:00:00Z")};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    std::optional<Instant> sessionStart;
    int opened = 0, journal = 0, consumption = 0;
    std::vector<bool> visibility, onQueue;

    std::unique_ptr<StatsModel> make() {
        StatsModel::Hooks hooks;
        hooks.sessionStart = [this] { return sessionStart; };
        hooks.windowOpened = [this] { ++opened; };
        hooks.visibilityChanged = [this](bool v) { visibility.push_back(v); };
        hooks.queueOpenChanged = [this](bool v) { onQueue.push_back(v); };
        hooks.refreshConsumption = [this] { ++consumption; };
        hooks.refreshJournal = [this] { ++journal; };
        // Each call builds a fresh model on the same store, clock and executors, so tests can
        // create it after filling the store.
        return std::make_unique<StatsModel>(*db, queue, main, clock, describe, hooks);
    }

    // `count` windows from `start`, 90 s apart, without charge (so a gap of
    // more than ten minutes starts a new session).
    void store(Instant start, int count) {
        for (int i = 0; i < count; ++i) {
            auto w = window(start.addingSeconds(90.0 * i), 0.05);
            ASSERT_TRUE(db->persistCompleted(w).ok());
        }
    }
};

TEST_F(StatsModelFixture, OpeningTwiceReadsAndRefreshesOnce) {
    auto model = make();
    model->setStatsWindowOpen(true);
    model->setStatsWindowOpen(true);
    settle(queue, main);
    // Each hook fires once for two open calls: a second open while already open is not a new
    // opening.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(journal, 1);
    EXPECT_EQ(consumption, 1);
    EXPECT_EQ(visibility, std::vector<bool>{true});
    EXPECT_EQ(onQueue, std::vector<bool>{true});

    // Closing tells both sides and recomputes nothing.
    model->setStatsWindowOpen(false);
    settle(queue, main);
    EXPECT_EQ(journal, 1);
    EXPECT_EQ(visibility, (std::vector<bool>{true, false}));
    EXPECT_EQ(onQueue, (std::vector<bool>{true, false}));
}

TEST_F(StatsModelFixture, WithoutTrackedSessionTheNewestSessionOfTwoDaysIsTheScope) {
    // The clock is at 2025-03-03 12:00, so a run starting on 03-01 at 06:00 falls outside the 48
    // hours that are read.
    store(utc("2025-03-01T06:00:00Z"), 40);  // older than 48 h: not read
    store(utc("2025-03-03T08:00:00Z"), 40);  // an earlier session
    // The 08:00 run of 40 windows ends at 09:00. The hour of silence before 10:00 exceeds the
    // ten-minute gap, so 10:00 starts the newest session.
    store(utc("2025-03-03T10:00:00Z"), 60);  // the newest: 90 minutes
    auto model = make();
    model->setStatsWindowOpen(true);
    settle(queue, main);

    const auto buckets = model->statsBuckets().get();
    ASSERT_FALSE(buckets.empty());
    EXPECT_EQ(buckets.front().id, utc("2025-03-03T10:00:00Z"));
    std::size_t windows = 0;
    for (const auto& b : buckets) windows += b.windowIDs.size();
    EXPECT_EQ(windows, 60u);
    const auto scope = model->statsConsumption().get();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->coveredMinutes, 60);
    // A periodWatts of 1 shows the scope consumption was built with minWindows 1.
    EXPECT_EQ(scope->periodWatts, 1);
    // The day's charge curve is read too (windows without charge give none).
    EXPECT_TRUE(model->chargeSeriesDay().get().has_value());
}

TEST_F(StatsModelFixture, TrackedSessionStartBoundsTheRead) {
    store(utc("2025-03-03T08:00:00Z"), 40);
    store(utc("2025-03-03T10:00:00Z"), 60);
    // Start 10:30 lies inside the 10:00 run. The window at 10:00 + 19 × 90 s = 10:28:30 spans the
    // start, so the read begins there.
    sessionStart = utc("2025-03-03T10:30:00Z");
    auto model = make();
    model->refreshStats();
    settle(queue, main);
    const auto scope = model->statsConsumption().get();
    ASSERT_TRUE(scope);
    // From 10:28:30 on: one window before the start and the rest of the run.
    EXPECT_EQ(scope->horizonMinutes, (2 * 24 + 10) * 60 + 28.5);
    // refreshStats also asks for a journal refresh, even without opening the window.
    EXPECT_EQ(journal, 1);
}

TEST_F(StatsModelFixture, OnlyTheLastChosenBucketsConsumptionIsApplied) {
    store(utc("2025-03-03T10:00:00Z"), 60);
    auto model = make();
    model->refreshStats();
    settle(queue, main);
    const auto buckets = model->statsBuckets().get();
    ASSERT_GE(buckets.size(), 2u);

    model->setSelectedStatsBucket(buckets[0].id);
    // Both requests are queued before either runs. Only the result for the second bucket may
    // survive on the main side.
    model->setSelectedStatsBucket(buckets[1].id); // before the first result
    queue.drain();
    main.drain();
    const auto chosen = model->bucketConsumption().get();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->coveredMinutes, static_cast<double>(buckets[1].windowIDs.size()));
    // A periodWatts of 2 shows bucket consumption uses minWindows 2, unlike the scope's 1.
    EXPECT_EQ(chosen->periodWatts, 2);

    // An id that is no bucket clears at once, without queue work.
    model->setSelectedStatsBucket(utc("2025-03-03T09:00:00Z"));
    EXPECT_FALSE(model->bucketConsumption().get());
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(StatsModelFixture, ARefreshKeepsTheChosenBucketAndItsList) {
    store(utc("2025-03-03T10:00:00Z"), 60);
    auto model = make();
    model->refreshStats();
    settle(queue, main);
    const auto first = model->statsBuckets().get().front().id;
    model->setSelectedStatsBucket(first);
    settle(queue, main);
    const auto list = model->bucketConsumption().get();
    model->refreshStats();
    settle(queue, main);
    // After the refresh rebuilds the buckets, the selection and its consumption keep their values,
    // as long as the bucket id still exists.
    EXPECT_EQ(model->selectedStatsBucket().get(), first);
    EXPECT_EQ(model->bucketConsumption().get(), list);
}

TEST_F(StatsModelFixture, ReadsRunOnTheQueueThreadAndResultsOnMain) {
    store(utc("2025-03-03T10:00:00Z"), 60);
    // A real serial queue replaces the manual executor, so the hook can check which thread it runs
    // on.
    SerialQueue serial("predictionsQueue");
    SerialQueueExecutor onQueue(serial);
    std::vector<bool> readOnQueue;
    StatsModel::Hooks hooks;
    hooks.sessionStart = [&] {
        readOnQueue.push_back(serial.isCurrent());
        return std::optional<Instant>{};
    };
    StatsModel model(*db, onQueue, main, clock, describe, hooks);
    model.refreshStats();
    // The empty sync waits until the queued read has finished. The result is then held for main,
    // which has not run yet.
    serial.sync([] {});
    EXPECT_TRUE(model.statsBuckets().get().empty()) << "not applied before the main thread runs";
    main.drain();
    EXPECT_EQ(readOnQueue, std::vector<bool>{true});
    EXPECT_FALSE(model.statsBuckets().get().empty());
}

TEST_F(StatsModelFixture, WorkQueuedForAGoneModelDoesNothing) {
    store(utc("2025-03-03T10:00:00Z"), 60);
    auto model = make();
    model->setStatsWindowOpen(true);
    // The model is destroyed before its queued open work runs. Neither the queue-side nor the
    // visibility hook may fire afterwards.
    model.reset();
    settle(queue, main);
    EXPECT_TRUE(onQueue.empty());
    EXPECT_TRUE(visibility.empty());
}

} // namespace
} // namespace vantorel
