/*
 * Gathers the full passive receipt service stack in one object, with a scratch SQLite store,
 * manual clock, virtual scheduler and manual main executor, plus helpers to set battery state, end
 * apps and move time on. Members start in declaration order, so the database and scheduler come
 * after the clock and preferences they use, and the service comes last. It is also destroyed
 * first, before what it holds references to.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/alerts/PassiveReceiptService.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/platform/fixture/FixtureWorkspace.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/store/StoreTestSupport.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"

namespace vantorel::test {

// A store on disk, the live battery, a fixture workspace and virtual time.
struct ReceiptFixture {
    ScratchDir dir;
    MemoryPreferences prefs;
    ManualClock clock;
    std::shared_ptr<AppDatabase> db = AppDatabase::makeShared(dir.file("vantorel.sqlite"), prefs, clock, {});
    LiveBatteryService live;
    FixtureWorkspace workspace;
    FixtureApplicationScopes applications;
    FixtureProcessProbe probe;
    VirtualScheduler scheduler{clock};
    ManualExecutor main;
    // The own identifier is in lower case, while tests use other cases to check that matching
    // ignores case.
    PassiveReceiptService service{*db,      live, workspace, applications, probe, scheduler, main,
                                  std::string("io.vantorel.Vantorel")};

    Instant now() const { return clock.now(); }

    // Battery-source and 40 Wh defaults give a watchable state from one call, such as
    // battery(true, 12).
    void battery(std::optional<bool> onBattery, std::optional<double> watts, std::optional<double> remainingWh = 40,
                 std::optional<PowerSource> source = PowerSource::battery) {
        LiveBattery b;
        b.snapshot.isOnBattery = onBattery;
        b.snapshot.dischargeRate = watts;
        b.snapshot.remainingWh = remainingWh;
        b.powerSource = source;
        live.update(b);
    }

    // Moves virtual time on in one-second steps, running the main thread's work.
    void run(double seconds) {
        // Fractional seconds are truncated, so run(59.9) moves on only 59 s, and each step drains
        // main-thread work before the next.
        for (int i = 0; i < static_cast<int>(seconds); ++i) {
            scheduler.advance(std::chrono::seconds(1));
            main.drain();
        }
    }

    // The gap to t goes through run and its truncation, so a target 59.5 s away moves on 59 s.
    void runUntil(Instant t) { run(t.secondsSince(now())); }

    void exitApp(const std::optional<std::string>& bundleID, const std::string& name) {
        workspace.end({bundleID, name});
        // The exit is handled on the main executor, so draining here makes its effect visible
        // before the call returns.
        main.drain();
    }

    // Reads back stored receipts through the database's query for receipts awaiting managed
    // samples.
    std::vector<QuitReceiptSample> receipts() { return db->quitReceiptSamplesAwaitingManaged(); }
};

} // namespace vantorel::test
