/*
 * Tests how AppHistoryModel picks the history span from the battery session and turns stored
 * energy windows into twelve power buckets, a peak, an average and process rows. It also checks
 * that builds run on a SerialQueue, that their answers wait on the main ManualExecutor, and that
 * an AppPageFeed built from the model drops the answer for a group it has left. HalfAggregation
 * stands in for the aggregation service and records the arguments of its last call. The tests use
 * those records to check which windows, bounds and minimum reached the aggregation rules.
 */
#include <gtest/gtest.h>

#include <future>

#include "core/store/StoreTestSupport.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/AppHistoryModel.h"
#include "core/viewmodel/AppPageFeed.h"

using namespace vantorel;
using FloorBounds = AppHistoryModel::FloorBounds;

namespace {

// The group "editor" takes half of every window's energy.
struct HalfAggregation final : EnergyAggregationServiceProtocol {
    // Returned unchanged by historicalGroupImpact, so each test decides which groups are found.
    std::vector<GroupHistoricalImpact> rows;
    // Mutable because the overridden methods are const; each holds the argument of the latest
    // historicalGroupImpact call.
    mutable std::size_t askedWindows = 0;
    mutable int askedMinWindows = -1;
    mutable std::optional<FloorBounds> askedBounds;

    double horizonMinutes(const std::vector<EnergyWindow>&) const override { return 0; }
    std::optional<double> stretchFactor(double, double, double) const override { return std::nullopt; }
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                             std::optional<FloorBounds> bounds, int minWindows,
                                                             std::optional<double>) const override {
        askedWindows = windows.size();
        askedMinWindows = minWindows;
        askedBounds = bounds;
        return rows;
    }
    double groupEnergyWh(const std::vector<EnergyWindow>& windows, const std::string& key) const override {
        double sum = 0;
        // Only the key "editor" gets energy, half of each window; any other key sums to 0.
        for (const auto& w : windows) sum += key == "editor" ? w.totalEnergyWh / 2 : 0;
        return sum;
    }
};

// The single process gets three quarters of the group's energy, so editorRow(3.0) yields a 2.25 Wh
// process row at 75 %.
GroupHistoricalImpact editorRow(double consumedWh) {
    GroupHistoricalImpact g;
    g.key = "editor";
    g.name = "Editor";
    g.consumedWh = consumedWh;
    ProcessHistoricalImpact p;
    p.name = "editor-main";
    p.consumedWh = consumedWh * 0.75;
    p.appEnergyPct = 75;
    g.processHistoricalImpacts = {p};
    return g;
}

// Fixed origin: every window timestamp and expected bucket id is an offset in seconds from it.
const Instant S = Instant::fromMillis(1'740'787'200'000);

// The window id comes from its timestamp, so windows at distinct offsets never share an id.
EnergyWindow historyWindow(double offset, double seconds, double energyWh, bool valid = true) {
    EnergyWindow w;
    w.timestamp = S.addingSeconds(offset);
    w.id = w.timestamp.identifier();
    w.durationSeconds = seconds;
    w.totalEnergyWh = energyWh;
    w.isMeasurementValid = valid;
    return w;
}

TEST(AppHistoryModel, TheIntervalFollowsTheBatterySession) {
    // The cases show the span: two days (172800 s) with no session or an old one, 120 s for a
    // session 30 s old, and a 90 s floor when the session starts now or in the future.
    const struct {
        const char* name;
        std::optional<double> startedSecondsAgo;
        double interval;
    } cases[] = {
        {"no session", std::nullopt, 172800},
        {"30 s ago", 30, 120},
        {"just now", 0, 90},
        {"in the future (clock set back)", -100, 90},
        {"3 days ago", 259200, 172800},
    };
    for (const auto& c : cases) {
        ManualClock clock(S);
        MemoryPreferences prefs;
        test::ScratchDir dir;
        auto db = AppDatabase::makeShared(dir.file("v.sqlite"), prefs, clock, {});
        HalfAggregation aggregation;
        SerialQueue queue("history-test");
        ManualExecutor main;
        // The third dependency, the floor-bounds provider, is left empty; the fourth returns the
        // session start, or nullopt when the case has none.
        AppHistoryModel model({*db, aggregation, {}, [&]() -> std::optional<Instant> {
                                   if (!c.startedSecondsAgo) return std::nullopt;
                                   return S.addingSeconds(-*c.startedSecondsAgo);
                               },
                               clock, queue, main});
        EXPECT_EQ(model.appHistoryInterval(), c.interval) << c.name;
    }
}

// Span 172800 s over 12 buckets gives 14400 s each. The 29 s, invalid and zero-energy windows are
// dropped, so 5 windows remain. Bucket 0 gets 0.1 + 0.05 = 0.15 Wh over 150 s, which is 3.6 W. The
// window at 172800 falls past bucket 11, so it counts only toward the average.
TEST(AppHistoryModel, BucketsPeakAverageAndProcesses) {
    HalfAggregation aggregation;
    aggregation.rows = {editorRow(3.0)};
    // Two days in buckets of four hours.
    const std::vector<EnergyWindow> windows = {
        historyWindow(0, 90, 0.2),                 // bucket 0
        historyWindow(90, 60, 0.1),                // bucket 0
        historyWindow(14400, 90, 0.4),             // bucket 1: 0.2 Wh over 90 s = 8 W
        historyWindow(14490, 29, 5.0),             // too short
        historyWindow(20000, 90, 5.0, false),      // not valid
        historyWindow(30000, 90, 0),               // no energy
        historyWindow(28800 * 3, 90, 0.4),         // bucket 6: also 8 W, later
        historyWindow(172800, 90, 1.0),            // index 12: only in the average
    };
    // Buckets start at S; the last two arguments are the group key and the floor bounds passed
    // through to the aggregation.
    const auto h = AppHistoryModel::make(windows, S, 172800, "editor", aggregation, FloorBounds{4.5, 8.5});
    EXPECT_EQ(aggregation.askedWindows, 5u) << "only the kept windows reach the rules";
    EXPECT_EQ(aggregation.askedMinWindows, 2);
    EXPECT_EQ(aggregation.askedBounds, (std::optional<FloorBounds>{{4.5, 8.5}}));
    ASSERT_EQ(h.points.size(), 12u);
    // Bucket ids step by 14400 s from S, whether or not the bucket holds data.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(h.points[k].id, S.addingSeconds(14400.0 * k));
    EXPECT_DOUBLE_EQ(*h.points[0].energyWh, 0.15);
    EXPECT_DOUBLE_EQ(*h.points[0].watts, 0.15 / (150.0 / 3600)) << "over measured time, not the bucket";
    EXPECT_DOUBLE_EQ(*h.points[1].watts, 8);
    EXPECT_DOUBLE_EQ(*h.points[6].watts, 8);
    for (int k : {2, 3, 4, 5, 7, 8, 9, 10, 11}) {
        EXPECT_FALSE(h.points[k].watts) << k;
        EXPECT_FALSE(h.points[k].energyWh) << k;
    }
    EXPECT_DOUBLE_EQ(h.peakWatts, 8);
    EXPECT_EQ(h.peakDate, std::optional<Instant>(S.addingSeconds(14400))) << "the earlier of two equal peaks";
    // The average divides the group's consumedWh from the aggregation (3.0 Wh), not the halved
    // window sums, by all kept measured time: 90+60+90+90+90 = 420 s.
    EXPECT_DOUBLE_EQ(h.avgWatts, 3.0 / (420.0 / 3600));
    // 3.0 Wh × 0.75 = 2.25 Wh, with the process's 75 % share kept as is.
    EXPECT_EQ(h.processes, (std::vector<AppHistoryProcess>{{"editor-main", 2.25, 75}}));
}

TEST(AppHistoryModel, EmptyHistories) {
    HalfAggregation aggregation;
    aggregation.rows = {editorRow(1)};
    // The first window is under 30 s and the second is invalid, so no window is kept and the
    // result equals AppHistory::empty().
    EXPECT_EQ(AppHistoryModel::make({historyWindow(0, 29, 1), historyWindow(90, 90, 1, false)}, S, 120, "editor", aggregation, {}),
              AppHistory::empty())
        << "nothing kept";
    EXPECT_EQ(AppHistoryModel::make({historyWindow(0, 90, 1)}, S, 120, "player", aggregation, {}), AppHistory::empty())
        << "the group is not among the results";

    // Found, but every window lies past the last bucket.
    const auto h = AppHistoryModel::make({historyWindow(120, 90, 1)}, S, 120, "editor", aggregation, {});
    ASSERT_EQ(h.points.size(), 12u);
    EXPECT_EQ(h.points[11].id, S.addingSeconds(110)) << "buckets of 10 s";
    for (const auto& p : h.points) EXPECT_FALSE(p.watts);
    EXPECT_EQ(h.peakWatts, 0);
    EXPECT_FALSE(h.peakDate);
    EXPECT_DOUBLE_EQ(h.avgWatts, 40);
}

// With the clock at S+3600, three stored windows of 0.2 Wh give the editor 0.1 Wh over 90 s each,
// which is 4 W. The earliest window, at S, is the first such peak.
TEST(AppHistoryModel, BuiltFromTheStoreOnTheQueue) {
    ManualClock clock(S.addingSeconds(3600));
    MemoryPreferences prefs;
    test::ScratchDir dir;
    auto db = AppDatabase::makeShared(dir.file("v.sqlite"), prefs, clock, {});
    for (double offset : {0.0, 90.0, 1800.0}) ASSERT_TRUE(db->persistCompleted(historyWindow(offset, 90, 0.2)));
    HalfAggregation aggregation;
    aggregation.rows = {editorRow(0.3)};
    SerialQueue queue("history-test");
    ManualExecutor main;
    auto model = std::make_unique<AppHistoryModel>(AppHistoryModel::Dependencies{
        *db, aggregation, [] { return std::optional<AppHistoryModel::FloorBounds>{{5, 9}}; }, {}, clock, queue, main});

    std::vector<AppHistory> got;
    model->buildAppHistory("editor", 3600, [&](AppHistory h) { got.push_back(std::move(h)); });
    model->buildAppHistory("editor", 1000, [&](AppHistory h) { got.push_back(std::move(h)); });
    // Flushes the builds on the queue; their completions are then posted to main and do not run
    // until it is drained.
    queue.sync([] {});
    EXPECT_TRUE(got.empty()) << "answers come on the main thread";
    main.drain();
    ASSERT_EQ(got.size(), 2u);
    // The floor bounds come from the provider in Dependencies, read when a build runs.
    EXPECT_EQ(aggregation.askedBounds, (std::optional<AppHistoryModel::FloorBounds>{{5, 9}}));
    EXPECT_DOUBLE_EQ(got[0].peakWatts, 4);
    EXPECT_EQ(got[0].peakDate, std::optional<Instant>(S));
    // A 1000 s span starts at S+2600, after the last window (S+1800 to S+1890), so nothing is
    // kept.
    EXPECT_EQ(got[1], AppHistory::empty()) << "no window in the last 1000 s";

    // The model gone before the queue gets to it: the completion still runs.
    std::promise<void> release;
    // Blocks the queue so that the model is destroyed before its build runs; the completion must
    // still be called, with an empty history.
    queue.async([gate = release.get_future().share()] { gate.wait(); });
    model->buildAppHistory("editor", 3600, [&](AppHistory h) { got.push_back(std::move(h)); });
    model.reset();
    release.set_value();
    queue.sync([] {});
    main.drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], AppHistory::empty());
}

// The feed gets its history from the model and has no receipt source (nullptr); the counter tracks
// how many answers change the page.
TEST(AppHistoryModel, ThePagesFeedAsksTheModelAndDropsTheGroupItLeft) {
    ManualClock clock(S.addingSeconds(3600));
    MemoryPreferences prefs;
    test::ScratchDir dir;
    auto db = AppDatabase::makeShared(dir.file("v.sqlite"), prefs, clock, {});
    for (double offset : {0.0, 90.0, 1800.0}) ASSERT_TRUE(db->persistCompleted(historyWindow(offset, 90, 0.2)));
    HalfAggregation aggregation;
    aggregation.rows = {editorRow(0.3)};
    SerialQueue queue("history-test");
    ManualExecutor main;
    AppHistoryModel model({*db, aggregation, {}, {}, clock, queue, main});
    int changes = 0;
    AppPageFeed feed(AppPageFeed::from(model), nullptr, [&] { ++changes; });

    feed.open("editor", "Editor");
    queue.sync([] {});
    main.drain();
    ASSERT_EQ(changes, 1);
    // The 3600 s of stored windows fit in the feed's span, so the 4 W peak from the previous test
    // shows again.
    EXPECT_DOUBLE_EQ(feed.history().peakWatts, 4) << "the two-day span holds every window";

    // The user moves to another application before the editor's reload answers.
    feed.reload();
    feed.open("browser", "Browser");
    queue.sync([] {});
    main.drain();
    EXPECT_EQ(changes, 2) << "only the browser's answer gets through";
    // The aggregation has no "browser" row, so its history is empty and its peak is 0.
    EXPECT_DOUBLE_EQ(feed.history().peakWatts, 0);
}

} // namespace
