/*
 * Test harness for quit-receipt measurement that runs without real time passing. It wires a
 * database on disk in a scratch directory, a manual clock driving a virtual scheduler, a real
 * serial queue and a main executor that runs only when drained. dependencies() hands these to a
 * QuitReceiptMeasurement, with liveness taken from appRunning and each noted receipt kept. Tests
 * feed readings with battery(), move time with run() and read stored samples back with samples().
 */
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/alerts/SavingsService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/store/StoreTestSupport.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"

namespace vantorel::test {

// A store on disk, the live battery, virtual time, a real queue and a main
// thread that runs only when drained.
struct QuitFixture {
    ScratchDir dir;
    MemoryPreferences prefs;
    ManualClock clock;
    // Members are built in declaration order, so dir, prefs and clock must stay above the database
    // that uses them.
    std::shared_ptr<AppDatabase> db = AppDatabase::makeShared(dir.file("vantorel.sqlite"), prefs, clock, {});
    LiveBatteryService live;
    VirtualScheduler scheduler{clock};
    ManualExecutor main;
    SerialQueue queue{"quit-test"};
    SavingsService savings{*db, clock};
    // Atomic because tests set it while the liveness callback reads it, possibly from the serial
    // queue.
    std::atomic<bool> appRunning{false};
    // Counts each liveness check, whatever its answer.
    std::atomic<int> livenessReads{0};
    // One entry per noteReceipt call: its two integers and the outcome.
    std::vector<std::tuple<std::int64_t, std::int64_t, ReceiptOutcome>> notes;

    // The passive receipt service is optional and defaults to none; the savings service is always
    // passed in.
    QuitReceiptMeasurement::Dependencies dependencies(PassiveReceiptService* passive = nullptr) {
        return {.appDatabase = *db,
                .liveBattery = live,
                .isRunning =
                    [this](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                        ++livenessReads;
                        return appRunning.load();
                    },
                .scheduler = scheduler,
                .queue = queue,
                .main = main,
                .passiveReceipts = passive,
                .savings = &savings,
                .noteReceipt = [this](std::int64_t p, std::int64_t m, ReceiptOutcome o) { notes.emplace_back(p, m, o); }};
    }

    Instant now() const { return clock.now(); }

    // Pushes one battery reading: by default 50 Wh left, running on battery; a watts value of none
    // means no discharge rate is known.
    void battery(std::optional<double> watts, std::optional<double> remainingWh = 50, bool onBattery = true,
                 std::optional<PowerSource> source = PowerSource::battery) {
        LiveBattery b;
        b.snapshot.isOnBattery = onBattery;
        b.snapshot.dischargeRate = watts;
        b.snapshot.remainingWh = remainingWh;
        b.powerSource = source;
        live.update(b);
    }

    // Lets the queue and the main thread run until neither has work.
    void settle() {
        // Capped at 100 rounds so work that keeps posting more cannot hang a test.
        for (int i = 0; i < 100; ++i) {
            // An empty sync block returns only after every task queued before it has run.
            queue.sync([] {});
            if (main.drain() == 0) {
                // A second flush catches queue work that the main tasks just posted; the loop ends
                // only when main still has nothing pending after it.
                queue.sync([] {});
                if (main.pending() == 0) return;
            }
        }
    }

    // Virtual seconds, one at a time, with the threads settled after each.
    void run(double seconds) {
        settle();
        // Fractions are dropped, so run(1.5) advances one second and run(0) only settles.
        for (int i = 0; i < static_cast<int>(seconds); ++i) {
            scheduler.advance(std::chrono::seconds(1));
            settle();
        }
    }

    std::vector<QuitReceiptSample> samples() { return db->quitReceiptSamplesAwaitingManaged(); }
};

} // namespace vantorel::test
