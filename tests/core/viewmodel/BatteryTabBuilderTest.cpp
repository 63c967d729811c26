/*
 * Builds a BatteryTab the way the window does: a JournalModel and a BatteryHealthModel over an
 * in-memory store are refreshed, their queued work is settled on the manual executors, and
 * BatteryTabBuilder reads the models into a tab. The cases check which rows appear for a
 * sysfs-style battery, an empty one and stored sessions; that the capacity value follows the
 * stored health history rather than the controller; and that the bridge depends on the flag passed
 * to tab.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/BatteryTabBuilder.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"

namespace vantorel {
namespace {

using stats_test::settle;
using stats_test::utc;

const Instant kNow = utc("2025-04-10T09:00:00Z");

// What sysfs gives: cycles and the design and full capacities, so the health.
BatteryBiography linuxBattery(double health = 90.24) {
    BatteryBiography b;
    b.cycleCount = 312;
    b.designCapacity = 5000;
    b.nominalCapacity = 4512;
    b.measuredCapacity = 4512;
    b.healthPercent = health;
    return b;
}

// The models over a real store, read back the way the window reads them.
struct BatteryTabBuilderFixture : ::testing::Test {
    // Pinning en_US and UTC keeps the texts and day boundaries the expectations spell out.
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
    ManualClock clock{kNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};
    JournalModel journal{*db, queue, main, clock, stats, navigation, "/nonexistent/vantorel.sqlite"};
    BatteryBiography controller;
    // The lambda reads the controller field on each call, so a test can set controller before
    // openWindow and the model sees the new value.
    BatteryHealthModel health{*db, queue, main, [this] { return controller; }, [] { return std::nullopt; },
                              [this] { return clock.now(); }};

    // Sessions on battery of an hour each, 90 % → 80 % for 5 Wh, on the days before now.
    void recordSessions(AppDatabase& store, int count) {
        for (int i = 1; i <= count; ++i) {
            // Session i starts i days before kNow and ends an hour later, so three sessions sit on
            // the three days before it.
            const Instant start = kNow.addingSeconds(-86'400.0 * i);
            auto s = stats_test::session("s" + std::to_string(i), start, start.addingSeconds(3'600), 3'600);
            s.energyWh = 5;
            s.startChargePercent = 90;
            s.endChargePercent = 80;
            ASSERT_TRUE(store.save(s).ok());
        }
    }

    BatteryTab openWindow() {
        journal.refreshJournal();
        health.windowOpened();
        // Both executors are settled before the read, so the read sees what refreshJournal and
        // windowOpened produced.
        settle(queue, main);
        return BatteryTabBuilder::tab(BatteryTabBuilder::read(health, journal, stats, clock.now()), true);
    }
};

TEST_F(BatteryTabBuilderFixture, RowsFollowWhatTheModelsPublish) {
    const struct Case {
        const char* name;
        BatteryBiography controller;
        int sessions;
        std::vector<BatteryPage> rows;
        bool empty;
    } cases[] = {
        // Linux: no rated cycle count, no lifetime temperatures, no charge bands.
        {"linux", linuxBattery(), 0, {BatteryPage::capacity, BatteryPage::standing}, false},
        {"linux with sessions",
         linuxBattery(),
         3,
         {BatteryPage::capacity, BatteryPage::standing, BatteryPage::life, BatteryPage::discharge},
         false},
        {"no battery", BatteryBiography::empty(), 0, {}, true},
        // Sessions alone still give their rows and no empty state.
        {"no biography, sessions", BatteryBiography::empty(), 3, {BatteryPage::life, BatteryPage::discharge}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store and models, so sessions from one case never reach another;
        // the fixture's stats and navigation are shared.
        const auto store = stats_test::memoryStore(clock);
        BatteryHealthModel model{*store, queue, main, [&] { return c.controller; }, [] { return std::nullopt; },
                                 [this] { return clock.now(); }};
        JournalModel records{*store, queue, main, clock, stats, navigation, "/nonexistent/vantorel.sqlite"};
        recordSessions(*store, c.sessions);
        records.refreshJournal();
        model.windowOpened();
        settle(queue, main);
        const auto tab = BatteryTabBuilder::tab(BatteryTabBuilder::read(model, records, stats, kNow), true);
        EXPECT_EQ(tab.rows(), c.rows);
        EXPECT_EQ(tab.showsEmptyState(), c.empty);
        // The verdict shows exactly when the controller biography has anything, with or without
        // sessions.
        EXPECT_EQ(tab.showsVerdict(), c.controller.hasAnything());
        EXPECT_EQ(tab.sessions.size(), static_cast<std::size_t>(c.sessions));
        EXPECT_EQ(tab.now, kNow);
    }
}

TEST_F(BatteryTabBuilderFixture, TabReadsTheDisplayedHealthNotTheController) {
    BatteryHealthSample march;
    march.id = "2025-03";
    march.measuredAt = utc("2025-03-15T12:00:00Z");
    march.healthPercent = 88;
    march.cycleCount = 300;
    ASSERT_TRUE(db->save(march).ok());
    // A recalibration reads higher while the cycle count went on rising.
    controller = linuxBattery(92);
    const auto tab = openWindow();
    EXPECT_EQ(tab.biography.healthPercent, 88);
    ASSERT_EQ(tab.healthHistory.size(), 2u);
    EXPECT_EQ(tab.healthHistory.back().healthPercent, 88);
    EXPECT_EQ(tab.value(BatteryPage::capacity), "88% of factory");
}

TEST_F(BatteryTabBuilderFixture, BridgeOnlyWhenTheWindowCanOpenTheConsumption) {
    controller = linuxBattery();
    recordSessions(*db, 3);
    // The comma operator opens the window first for its effects, then reads the published state
    // again, so one read builds tabs with and without a way to the consumption.
    auto published = (openWindow(), BatteryTabBuilder::read(health, journal, stats, kNow));
    EXPECT_TRUE(BatteryTabBuilder::tab(published, true).showsBridge());
    EXPECT_FALSE(BatteryTabBuilder::tab(published, false).showsBridge());
}

} // namespace
} // namespace vantorel
