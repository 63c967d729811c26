#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "StatsTestSupport.h"
#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

BatteryBiography biography(double health) {
    BatteryBiography b;
    b.healthPercent = health;
    b.cycleCount = 300;
    return b;
}

// Back-to-back 90 s windows over the `minutes` before the clock's present.
void storeWindows(ModelFixture& f, int minutes) {
    const auto start = f.clock.now().addingSeconds(-60.0 * minutes);
    for (int i = 0; i * 90 < minutes * 60; ++i) {
        auto w = stats_test::window(start.addingSeconds(90.0 * i), 0.5);
        ASSERT_TRUE(f.db->persistCompleted(w).ok());
    }
}

// The store says a window was completed.
void windowCompleted(ModelFixture& f) {
    static std::int64_t count = 0;
    const auto before = f.queue.pending();
    f.windowsObserved.latest()->offer(++count);
    ASSERT_TRUE(eventually([&] { return f.queue.pending() > before; }));
    f.settle();
}

// The store says the stored sessions changed.
void sessionsChanged(ModelFixture& f) {
    static int count = 0;
    const auto before = f.queue.pending();
    f.sessionsObserved.latest()->offer("token-" + std::to_string(++count));
    ASSERT_TRUE(eventually([&] { return f.queue.pending() > before; }));
    f.settle();
}

std::int64_t statsOpens(ModelFixture& f) { return f.prefs.getInt(UsageCounters::statsOpensKey).value_or(0); }

} // namespace

// Built with the model: the journal is read and the biography primed, unless
// in demonstration mode, which reads nothing.
TEST(StatisticsHosting, StartUpReadsTheJournalAndPrimesTheBiography) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demonstration" : "measuring");
        ModelFixture f({.demoMode = demo});
        f.controller = biography(92);
        const auto end = f.clock.now().addingSeconds(-3600);
        ASSERT_TRUE(f.db->save(stats_test::session("s1", end.addingSeconds(-7200), end)).ok());
        f.model.reset();
        f.biographyReads = 0;
        f.make({.demoMode = demo});
        f.settle();

        auto& m = *f.model;
        EXPECT_EQ(f.biographyReads, demo ? 0 : 1);
        EXPECT_EQ(m.batteryHealth().biography().get().healthPercent, demo ? std::nullopt : std::optional(92.0));
        EXPECT_EQ(m.journal().sessions().get().size(), demo ? 0u : 1u);
        // The journal's answers run against the model's clock and live battery.
        EXPECT_EQ(m.previousSession().has_value(), !demo);
        EXPECT_EQ(m.lastSessionReceipt().has_value(), !demo);
        EXPECT_FALSE(m.runningSessionID());
    }
}

TEST(StatisticsHosting, OpeningTheWindowRunsEveryHandOffOnce) {
    ModelFixture f;
    auto& m = *f.model;
    f.controller = biography(92);
    f.deliver(onBattery(f.clock, 64)); // parked: nothing is visible
    // An hour of the battery session the sample started.
    f.advance(3600);
    storeWindows(f, 60);
    const int readsBefore = f.biographyReads;
    std::vector<std::vector<StatsBucket>> rebuilt;
    auto sub = m.stats().statsBuckets().subscribe([&](const auto& b) { rebuilt.push_back(b); });

    m.setStatsWindowOpen(true);
    f.settle();
    // One owner of the flag: the model answers what the statistics model holds.
    EXPECT_TRUE(m.isStatsWindowOpen());
    EXPECT_TRUE(m.stats().isStatsWindowOpen().get());
    EXPECT_TRUE(f.visibility.isStatsWindowVisible());
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_FALSE(rebuilt[0].empty());
    EXPECT_TRUE(m.stats().chargeSeriesDay().get());
    EXPECT_TRUE(m.stats().statsConsumption().get());
    // The biography read again and this month's health sample stored.
    EXPECT_EQ(f.biographyReads, readsBefore + 1);
    ASSERT_EQ(m.batteryHealth().healthHistory().get().size(), 1u);
    EXPECT_EQ(m.batteryHealth().healthHistory().get()[0].healthPercent, 92);
    EXPECT_EQ(statsOpens(f), 1);
    // The parked sample is published.
    ASSERT_TRUE(m.header().get().asOnBattery());
    EXPECT_EQ(m.header().get().asOnBattery()->chargePercent, 64);

    // Open again without closing: no second reading, count or rebuild.
    m.setStatsWindowOpen(true);
    f.settle();
    EXPECT_EQ(f.biographyReads, readsBefore + 1);
    EXPECT_EQ(statsOpens(f), 1);
    EXPECT_EQ(rebuilt.size(), 1u);

    // Closed and opened again through the statistics model itself: the model
    // follows, since the flag has one owner.
    m.stats().setStatsWindowOpen(false);
    f.settle();
    EXPECT_FALSE(m.isStatsWindowOpen());
    EXPECT_FALSE(f.visibility.isStatsWindowVisible());
    f.deliver(onBattery(f.clock, 63));
    EXPECT_EQ(m.header().get().asOnBattery()->chargePercent, 64); // parked again
    m.stats().setStatsWindowOpen(true);
    f.settle();
    EXPECT_EQ(m.header().get().asOnBattery()->chargePercent, 63);
    EXPECT_EQ(statsOpens(f), 2);
    EXPECT_EQ(f.biographyReads, readsBefore + 2);
}

TEST(StatisticsHosting, ACompletedWindowRebuildsTheStatisticsOnlyWhileTheWindowIsOpen) {
    ModelFixture f;
    auto& m = *f.model;
    storeWindows(f, 60);
    int rebuilds = 0;
    auto sub = m.stats().statsBuckets().subscribe([&](const auto&) { ++rebuilds; });

    // Closed: nothing is computed.
    windowCompleted(f);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(m.stats().statsBuckets().get().empty());

    m.setStatsWindowOpen(true);
    f.settle();
    ASSERT_EQ(rebuilds, 1);
    const auto opened = m.stats().statsBuckets().get();

    // Open: twenty more minutes of windows reach the chart.
    f.advance(20 * 60);
    storeWindows(f, 20);
    windowCompleted(f);
    EXPECT_EQ(rebuilds, 2);
    ASSERT_FALSE(m.stats().statsBuckets().get().empty());
    EXPECT_GT(m.stats().statsBuckets().get().back().end, opened.back().end);

    // Closed again: the chart stays as it was, and is not rebuilt.
    const auto shown = m.stats().statsBuckets().get();
    m.setStatsWindowOpen(false);
    f.settle();
    f.advance(20 * 60);
    storeWindows(f, 20);
    windowCompleted(f);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(m.stats().statsBuckets().get(), shown);
}

TEST(StatisticsHosting, TheStoresSessionObservationReloadsTheJournal) {
    ModelFixture f;
    auto& m = *f.model;
    f.settle();
    ASSERT_TRUE(m.journal().sessions().get().empty());

    const auto end = f.clock.now().addingSeconds(-600);
    ASSERT_TRUE(f.db->save(stats_test::session("s1", end.addingSeconds(-3600), end)).ok());
    sessionsChanged(f);
    ASSERT_EQ(m.journal().sessions().get().size(), 1u);
    EXPECT_EQ(m.journal().sessions().get()[0].id, "s1");
}

TEST(StatisticsHosting, EraseThroughTheModelForgetsTheTrackedSession) {
    ModelFixture f;
    auto& m = *f.model;
    storeWindows(f, 60);
    const auto end = f.clock.now().addingSeconds(-7200);
    ASSERT_TRUE(f.db->save(stats_test::session("s1", end.addingSeconds(-3600), end)).ok());
    m.setStatsWindowOpen(true);
    f.settle();
    ASSERT_FALSE(m.stats().statsBuckets().get().empty());
    f.deliver(onBattery(f.clock, 80));
    f.advance(10);
    f.deliver(onBattery(f.clock, 79));
    ASSERT_TRUE(m.sessionStart());
    ASSERT_EQ(m.journal().sessions().get().size(), 1u);

    m.eraseMeasurements();
    f.settle();
    EXPECT_FALSE(f.db->oldestCompletedTimestamp());
    EXPECT_TRUE(m.stats().statsBuckets().get().empty());
    EXPECT_TRUE(m.journal().sessions().get().empty());
    EXPECT_FALSE(m.journal().sessionsSince().get());
    // The tracked session went with the windows; the main side's copy follows.
    EXPECT_FALSE(m.sessionStart());

    // The next sample on battery starts a new session from itself.
    f.advance(10);
    f.deliver(onBattery(f.clock, 78));
    ASSERT_TRUE(m.sessionStart());
    EXPECT_EQ(*m.sessionStart(), f.clock.now());
}

TEST(StatisticsHosting, ANightOpenedThroughTheModelIsCountedOnceFromNone) {
    ModelFixture f;
    auto& m = *f.model;
    const auto counted = [&] { return f.prefs.getInt(UsageCounters::nightsOpenedKey).value_or(0); };
    SelectedNight night{};
    m.navigation().setSelectedNight(night);
    m.navigation().setSelectedNight(night); // another night over an open one
    EXPECT_EQ(counted(), 1);
    m.resetStatsNavigation();
    EXPECT_FALSE(m.navigation().selectedNight());
    m.navigation().setSelectedNight(night);
    EXPECT_EQ(counted(), 2);
}
