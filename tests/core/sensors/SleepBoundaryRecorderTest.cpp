/*
 * Tests SleepBoundaryRecorder end to end against a real database file. BoundaryRig wires a fixture
 * battery controller, power sources and sleep/wake notifier to a BatteryProvider and an
 * AppDatabase in a temporary folder. A virtual scheduler driven by a manual clock supplies the
 * time. A wake starts a series of readings at 0, 60, 300 and 900 seconds, while a sleep writes one
 * reading and ends the series. Each row id joins the reading time, state and offset with "|".
 * Tests advance virtual time, then read the ids from the SQLite file in time order.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/fixture/FixtureBatteryController.h"
#include "core/platform/fixture/FixturePowerSources.h"
#include "core/platform/fixture/FixtureSleepWakeNotifier.h"
#include "core/sensors/BatteryProvider.h"
#include "core/sensors/SleepBoundaryRecorder.h"
#include "core/store/AppDatabase.h"

using namespace vantorel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using I = std::int64_t;

// The scheduler is built on the clock as members are initialised. The provider, database and
// recorder are created in the constructor once the temporary folder exists.
struct BoundaryRig {
    fs::path dir;
    ManualClock clock;
    VirtualScheduler scheduler{clock};
    InlineExecutor main;
    MemoryPreferences defaults;
    // The battery starts readable with both capacities present, so every scheduled reading
    // succeeds unless a test changes a key.
    FixtureBatteryController controller{PropertyDictionary{
        {"CurrentCapacity", I{80}}, {"MaxCapacity", I{100}}, {"IsCharging", false}, {"Voltage", I{12000}},
        {"AppleRawCurrentCapacity", I{4000}}, {"NominalChargeCapacity", I{5000}}}};
    FixturePowerSources sources;
    FixtureSleepWakeNotifier notifier;
    std::unique_ptr<BatteryProvider> provider;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<SleepBoundaryRecorder> recorder;

    BoundaryRig() {
        char tmpl[] = "/tmp/vantorel-sleep-XXXXXX";
        dir = mkdtemp(tmpl);
        // Every test reads on battery power.
        sources.setOnBattery(true);
        // Energy mode is read from a path that does not exist.
        provider = std::make_unique<BatteryProvider>(defaults, controller, sources, clock, EnergyModeProvider("/nonexistent"));
        db = AppDatabase::makeShared(dir / "vantorel.sqlite", defaults, clock, {});
        recorder = std::make_unique<SleepBoundaryRecorder>(*db, *provider, notifier, scheduler, main);
        recorder->start();
    }
    // The recorder is released before the database it writes to, and both go before the folder is
    // deleted.
    ~BoundaryRig() {
        recorder.reset();
        db.reset();
        fs::remove_all(dir);
    }

    // The stored identifiers, in time order, read straight from the file.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        sqlite3* conn = nullptr;
        // If the file cannot be opened, the result is an empty list instead of an error here.
        if (sqlite3_open_v2((dir / "vantorel.sqlite").c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(conn);
            return out;
        }
        sqlite3_stmt* st = nullptr;
        // Ordering by id after measuredAt keeps rows with the same time in a fixed order.
        if (sqlite3_prepare_v2(conn, "SELECT id FROM sleepBoundarySample ORDER BY measuredAt, id", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        sqlite3_close(conn);
        return out;
    }
    std::string stamp(double secondsFromStart) const {
        // Gives the id prefix for a reading taken that many seconds after the fixed start instant.
        // The expected ids assume the virtual clock starts at this instant.
        return Instant::fromMillis(1'740'787'200'000).addingSeconds(secondsFromStart).identifier();
    }
};

TEST(SleepBoundaryRecorder, AWakeThenSleepAtOneHundredSeconds) {
    BoundaryRig rig;
    rig.notifier.wake();
    rig.scheduler.advance(100s);
    rig.notifier.sleep();
    // The sleep at 100 s writes an "asleep|-" row with no offset and drops the rest of the wake
    // series.
    rig.scheduler.advance(2000s); // the 300 s and 900 s readings of that wake never come
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{rig.stamp(0) + "|awake|0", rig.stamp(60) + "|awake|60",
                                                   rig.stamp(100) + "|asleep|-"}));
    EXPECT_FALSE(rig.recorder->seriesRunning());
}

TEST(SleepBoundaryRecorder, AFullSeriesAndItsIdentifiers) {
    BoundaryRig rig;
    rig.notifier.wake();
    EXPECT_TRUE(rig.recorder->seriesRunning());
    rig.scheduler.advance(1000s);
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{rig.stamp(0) + "|awake|0", rig.stamp(60) + "|awake|60",
                                                   rig.stamp(300) + "|awake|300", rig.stamp(900) + "|awake|900"}));
    EXPECT_FALSE(rig.recorder->seriesRunning());
}

TEST(SleepBoundaryRecorder, ASecondWakeReplacesTheFirstSeries) {
    BoundaryRig rig;
    rig.notifier.wake();
    rig.scheduler.advance(30s);
    rig.notifier.wake();
    rig.scheduler.advance(1000s);
    // The second wake at 30 s restarts the offsets from 0, so its readings land at 30, 90, 330 and
    // 930. The first series' 60 s reading never happens.
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{rig.stamp(0) + "|awake|0", rig.stamp(30) + "|awake|0",
                                                   rig.stamp(90) + "|awake|60", rig.stamp(330) + "|awake|300",
                                                   rig.stamp(930) + "|awake|900"}));
}

TEST(SleepBoundaryRecorder, AMissingReadingWritesNothingAndTheSeriesGoesOn) {
    BoundaryRig rig;
    rig.notifier.wake();
    // With the controller absent, the 60 s reading writes no row, yet the series still goes on to
    // 300 s.
    rig.controller.setExists(false); // the 60 s reading fails
    rig.scheduler.advance(60s);
    rig.controller.setExists(true);
    rig.controller.set("NominalChargeCapacity", std::nullopt); // the 300 s reading lacks the capacities
    rig.scheduler.advance(240s);
    rig.controller.set("NominalChargeCapacity", I{5000});
    rig.scheduler.advance(600s);
    // Only the 0 s and 900 s rows exist, because the 60 s and 300 s readings wrote nothing.
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{rig.stamp(0) + "|awake|0", rig.stamp(900) + "|awake|900"}));
}

TEST(SleepBoundaryRecorder, StartTwiceListensOnce) {
    BoundaryRig rig;
    // start registers two listeners on the notifier. A second start adds none, and a single sleep
    // then writes exactly one row.
    EXPECT_EQ(rig.notifier.listenerCount(), 2u);
    rig.recorder->start();
    EXPECT_EQ(rig.notifier.listenerCount(), 2u);
    rig.notifier.sleep();
    EXPECT_EQ(rig.ids().size(), 1u);
}

TEST(SleepBoundaryRecorder, TheSleepReadingIsTakenBeforeTheNotifierLetsGo) {
    BoundaryRig rig;
    std::size_t seenAfter = 0;
    // This handler is registered after the recorder's. The sleep row must already be in the file
    // when it runs, so the write completes inside the sleep notification.
    auto later = rig.notifier.onWillSleep([&] { seenAfter = rig.ids().size(); });
    rig.notifier.sleep();
    EXPECT_EQ(seenAfter, 1u);
}

TEST(SleepBoundaryRecorder, NothingHappensOnceTheRecorderIsGone) {
    BoundaryRig rig;
    rig.notifier.wake();
    rig.recorder.reset();
    // Destroying the recorder removes both listeners and its pending readings. Neither the
    // scheduled wake readings nor the later sleep add rows.
    EXPECT_EQ(rig.notifier.listenerCount(), 0u);
    rig.scheduler.advance(1000s);
    rig.notifier.sleep();
    EXPECT_EQ(rig.ids().size(), 1u); // only the 0 s reading from before
}

} // namespace
