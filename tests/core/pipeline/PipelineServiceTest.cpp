/*
 * Checks the pipeline's loop on a fake Machine whose clock, scheduler and main-thread queue the
 * tests advance. The tests cover the immediate first tick and the 10 s period, the thinning of
 * power events, the 1.5 s confirmation before mains is admitted, the smoothing of discharge watts
 * and the hourly pulse. They also cover accounting of energy windows into 90 s slots, their
 * storage, the retry of completed windows the store refuses, and the bridge from system notifiers
 * to ticks. Most tests take battery and usage fetches or store writes as evidence of ticks. The
 * last test uses a manual executor and real notifier threads, so it polls with a timeout.
 */
#include <gtest/gtest.h>

#include <set>

#include <chrono>
#include <cmath>
#include <thread>

#include "PipelineFakes.h"
#include "core/pipeline/WindowSlot.h"

using namespace vantorel;
using fakes::Machine;

namespace {
Duration secs(double s) { return durationFromSeconds(s); }
} // namespace

TEST(PipelineLoop, FirstTickAtOnceThenEveryTenSeconds) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    EXPECT_EQ(m.battery.fetches, 1); // no 10-second wait
    m.run(9.9);
    EXPECT_EQ(m.battery.fetches, 1);
    m.run(0.1);
    // The second tick lands exactly 10 s after the first, and 9.9 s is not enough.
    EXPECT_EQ(m.battery.fetches, 2);
    m.run(30);
    EXPECT_EQ(m.battery.fetches, 5);
    // A sleep longer than 10 s: the timer's tick and the wake tick both come at the wake.
    m.clock.sleep(secs(600));
    p->noteDidWake();
    m.scheduler.runDue();
    // After the sleep, both the overdue timer tick and the wake tick run, taking the count from
    // five to seven.
    EXPECT_EQ(m.battery.fetches, 7);
}

TEST(PipelineLoop, StartTwiceRunsOneLoop) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    p->start();
    // A second start neither reads the battery again nor adds a second timer: one read now and one
    // more after 10 s.
    EXPECT_EQ(m.battery.fetches, 1);
    m.run(10);
    EXPECT_EQ(m.battery.fetches, 2);
}

TEST(PipelineLoop, PowerEventsAreThinnedToOneTickPerSecond) {
    struct Case {
        double spacing;
        int events;
        int ticks;
    };
    // Events 0.1 s apart collapse into one tick, while events 1.2 s or exactly 1.0 s apart each
    // get a tick, so the one-second spacing is inclusive.
    for (const Case c : {Case{0.1, 5, 1}, Case{1.2, 2, 2}, Case{1.0, 3, 3}}) {
        Machine m;
        m.battery.next = fakes::discharging(10);
        auto p = m.makePipeline();
        p->start();
        const int before = m.battery.fetches;
        for (int i = 0; i < c.events; ++i) {
            if (i) m.clock.advance(secs(c.spacing));
            p->notePowerSourceEvent();
        }
        EXPECT_EQ(m.battery.fetches - before, c.ticks) << c.spacing;
    }
}

TEST(PipelineLoop, FirstMainsReadingIsConfirmedOnceAfterOnePointFiveSeconds) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.run(10);
    m.battery.next = fakes::onMains();
    p->notePowerSourceEvent(); // first mains reading: still battery, confirmation pending
    EXPECT_EQ(p->powerGate().source, PowerSource::battery);
    EXPECT_TRUE(p->hasPendingConfirmation());
    const int before = m.battery.fetches;
    m.clock.advance(secs(0.5));
    p->noteDidWake(); // a second pending reading does not start another confirmation
    // ...but it is itself a second mains reading, so it confirms.
    EXPECT_EQ(p->powerGate().source, PowerSource::ac);
    m.run(1.0);
    EXPECT_EQ(m.battery.fetches - before, 1); // the confirmation was cancelled by the admitted source
    EXPECT_FALSE(p->hasPendingConfirmation());

    // Again, with nothing in between: exactly one confirmation tick 1.5 s later.
    Machine n;
    n.battery.next = fakes::discharging(10);
    auto q = n.makePipeline();
    q->start();
    n.battery.next = fakes::onMains();
    // The event comes two seconds after the start tick, so it is not thinned against it.
    n.clock.advance(secs(2));
    q->notePowerSourceEvent();
    const int t0 = n.battery.fetches;
    // The confirmation tick is due exactly 1.5 s after the mains event: nothing at 1.49 s, one
    // read at 1.50 s and no repeat in the following 5 s.
    n.run(1.49);
    EXPECT_EQ(n.battery.fetches, t0);
    n.run(0.01);
    EXPECT_EQ(n.battery.fetches, t0 + 1);
    EXPECT_EQ(q->powerGate().source, PowerSource::ac);
    n.run(5);
    EXPECT_EQ(n.battery.fetches, t0 + 1);
}

TEST(PipelineLoop, BatteryReadingBeforeTheConfirmationCancelsIt) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.battery.next = fakes::onMains();
    m.clock.advance(secs(2));
    p->notePowerSourceEvent();
    ASSERT_TRUE(p->hasPendingConfirmation());
    m.battery.next = fakes::discharging(10);
    m.clock.advance(secs(1));
    // A battery reading before the 1.5 s mark cancels the pending confirmation, so no confirmation
    // tick follows and the figures are never withdrawn.
    p->notePowerSourceEvent();
    EXPECT_FALSE(p->hasPendingConfirmation());
    const int before = m.battery.fetches;
    m.run(5);
    EXPECT_EQ(m.battery.fetches, before);
    EXPECT_EQ(p->powerGate().source, PowerSource::battery);
    EXPECT_FALSE(p->powerGate().changedAt); // the admitted source never changed
    EXPECT_EQ(m.liveSample.clears, 0);
}

TEST(PipelineLoop, SmoothsDischargeWattsWithFiftySecondTimeConstant) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    EXPECT_DOUBLE_EQ(*p->smoothedWatts(), 10);
    m.battery.next = fakes::discharging(20);
    m.run(10);
    // Worked: 10 + (1 - exp(-10/50)) × (20 - 10) = 10 + 0.18127 × 10 ≈ 11.8127.
    EXPECT_NEAR(*p->smoothedWatts(), 11.8127, 1e-4);
    // A reading of 0 W leaves it; a tick on mains clears it.
    m.battery.next = fakes::discharging(0);
    m.battery.next->dischargeRate = 0;
    m.run(10);
    EXPECT_NEAR(*p->smoothedWatts(), 11.8127, 1e-4);
}

TEST(PipelineLoop, ChargingPowerWithoutDischargeRateIsNotDrain) {
    Machine m;
    BatterySnapshot b = fakes::discharging(10);
    b.dischargeRate.reset();
    b.power = 15; // the pack takes charge while still reported on battery
    m.battery.next = b;
    auto p = m.makePipeline();
    p->start();
    EXPECT_FALSE(p->smoothedWatts());
    EXPECT_FALSE(p->workWatts(b));
    b.power = -12;
    EXPECT_FALSE(p->workWatts(b)); // a signed discharge power is not a load figure
}

TEST(PipelineLoop, WorkWattsAboveTheFloor) {
    Machine m;
    auto p = m.makePipeline();
    // With the prior floor of 7.5 W, 12 - 7.5 = 4.5, and 5 W below the floor clamps to 0 rather
    // than going negative.
    EXPECT_DOUBLE_EQ(*p->workWatts(fakes::discharging(12)), 4.5);
    EXPECT_DOUBLE_EQ(*p->workWatts(fakes::discharging(5)), 0);
    BatterySnapshot none = fakes::discharging(10);
    none.dischargeRate.reset();
    none.power = -3;
    EXPECT_FALSE(p->workWatts(none));
}

TEST(PipelineLoop, PulseIsHandedOverOncePerHour) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.drain();
    // The first pulse is handed over at start, and the next comes at 3600 s, not at 3590 s.
    EXPECT_EQ(m.pulse.reports.size(), 1u);
    m.run(3590);
    EXPECT_EQ(m.pulse.reports.size(), 1u);
    m.run(10);
    EXPECT_EQ(m.pulse.reports.size(), 2u);
    // A wall clock set back does not bring it forward or hold it back.
    m.clock.setWall(m.clock.now().addingSeconds(-7200));
    m.run(3600);
    // After the wall clock is set back two hours, the third report still comes 3600 s later, so
    // the interval is not measured on the wall clock.
    EXPECT_EQ(m.pulse.reports.size(), 3u);

    Machine none;
    none.withPulse = false;
    none.battery.next = fakes::discharging(10);
    auto q = none.makePipeline();
    q->start();
    none.run(7200);
    // With pulses turned off in the fake, two hours produce no reports.
    EXPECT_TRUE(none.pulse.reports.empty());
}

TEST(PipelineLoop, TickWithoutReadingChangesNothing) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    const int writes = static_cast<int>(m.memoryStore.writes.size());
    const int cleanups = m.memoryStore.cleanups;
    m.battery.next.reset();
    m.run(10);
    // The tick without a reading changes nothing: no store writes, no cleanups, an unchanged
    // smoothed value, and ticksWithReading stays at the start tick's 1.
    EXPECT_EQ(p->ticksWithReading(), 1u);
    EXPECT_EQ(m.memoryStore.cleanups, cleanups);
    EXPECT_EQ(static_cast<int>(m.memoryStore.writes.size()), writes);
    EXPECT_DOUBLE_EQ(*p->smoothedWatts(), 10);
    // The next interval spans the skipped tick: 20 s.
    m.battery.next = fakes::discharging(20);
    m.run(10);
    // The skipped tick widens the interval to 20 s: 10 + (1 - exp(-20/50)) × 10 ≈ 13.297.
    EXPECT_NEAR(*p->smoothedWatts(), 10 + (1 - std::exp(-20.0 / 50)) * 10, 1e-9);
}

TEST(PipelineLoop, WallClockSetBackDoesNotExplodeStallOrOverwrite) {
    Machine m;
    m.battery.script = [](Instant) { return fakes::discharging(10); };
    auto p = m.makePipeline();
    p->start();
    m.run(600);
    const int completedBefore = m.memoryStore.completedCount();
    ASSERT_GT(completedBefore, 3);
    const auto stored = m.memoryStore.windows;
    // Back five minutes: the new slots carry the identifiers of stored completed windows.
    m.clock.setWall(m.clock.now().addingSeconds(-300));
    const int fetchesBefore = m.usage.fetches;
    m.run(600);
    EXPECT_NEAR(*p->smoothedWatts(), 10, 1e-9);
    // The 600 s span holds 60 ticks, and at least 15 collections must still happen after the jump.
    EXPECT_GE(m.usage.fetches, fetchesBefore + 15); // sampling goes on
    // Completed windows stored before the jump keep their contents even though new slots reuse
    // their identifiers.
    for (const auto& [id, row] : stored)
        if (row.completed) {
            ASSERT_TRUE(m.memoryStore.windows.at(id).completed) << id;
            EXPECT_EQ(m.memoryStore.windows.at(id).window, row.window) << id;
        }
}

TEST(PipelineLoop, PopoverOpeningGivesAnImmediateTick) {
    Machine m;
    m.battery.next = fakes::onMains();
    auto p = m.makePipeline();
    m.drain(); // nothing installed before start
    EXPECT_FALSE(m.visibility.hook);
    p->start();
    m.drain();
    ASSERT_TRUE(m.visibility.hook);
    const int before = m.battery.fetches;
    m.clock.advance(secs(3));
    m.visibility.hook();
    // Opening the popover reads the battery at once and records one watcher.
    EXPECT_EQ(m.battery.fetches, before + 1);
    EXPECT_EQ(m.liveSample.watchers.size(), 1u);
    p->stop();
    m.visibility.hook(); // no stream: the watcher is noted, no tick
    EXPECT_EQ(m.battery.fetches, before + 1);
    EXPECT_EQ(m.liveSample.watchers.size(), 2u);
}

TEST(PipelineLoop, LiveSamplesOnlyWhileWatched) {
    Machine m;
    m.battery.next = fakes::onMains();
    auto p = m.makePipeline();
    p->start();
    m.run(60);
    EXPECT_EQ(m.usage.fetches, 0); // nobody watching: the sampler is not called
    m.visibility.visible = true;
    m.run(30);
    // Three watched ticks in 30 s give three walks, and none comes from start, because visibility
    // was turned on afterwards.
    EXPECT_EQ(m.usage.fetches, 3);
}

TEST(PipelineLoop, AccountsWindowsOnBatteryAndStoresThem) {
    Machine m;
    double wh = 50;
    m.battery.script = [&](Instant) {
        // Each tick drains 10 W for 10 s, 10 × 10 / 3600 ≈ 0.0278 Wh, so the reported energy falls
        // steadily.
        wh -= 10 * 10 / 3600.0;
        return fakes::discharging(10, wh);
    };
    auto p = m.makePipeline();
    p->start();
    EXPECT_EQ(m.usage.fetches, 1); // the first collection only takes a baseline
    EXPECT_TRUE(m.memoryStore.writes.empty());
    m.run(1800);
    // The 1800 s run spans twenty 90 s slots, of which at least 18 must be completed.
    EXPECT_GE(m.memoryStore.completedCount(), 18);
    for (const auto& [id, row] : m.memoryStore.windows) {
        // Every window starts on a 90 s boundary, and its id is derived from that timestamp.
        EXPECT_EQ(row.window.timestamp.millis() % 90'000, 0) << id;
        EXPECT_EQ(row.window.id, row.window.timestamp.identifier());
        if (row.completed) {
            EXPECT_TRUE(m.memoryStore.samples.count(id)) << id;
        }
    }
    EXPECT_EQ(m.funnel.firstMeasurements > 0, true);
    EXPECT_EQ(p->sessionSummaryRebuilds() > 1, true);
}

TEST(PipelineLoop, MainsCompletesTheOpenWindowAndBatteryDropsIt) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.run(40);
    ASSERT_TRUE(p->currentWindow());
    const std::string open = p->currentWindow()->id;
    m.battery.next = fakes::onMains();
    p->notePowerSourceEvent();
    m.run(1.5); // confirmation
    EXPECT_EQ(p->powerGate().source, PowerSource::ac);
    EXPECT_FALSE(p->currentWindow());
    ASSERT_TRUE(m.memoryStore.windows.count(open));
    EXPECT_TRUE(m.memoryStore.windows.at(open).completed);
    // Admitting mains completes and stores the open window, clears the smoothed watts, withdraws
    // the live figures once and opens a charge record with the fake adapter's 65 W.
    EXPECT_FALSE(p->smoothedWatts());
    EXPECT_EQ(m.liveSample.clears, 1);
    ASSERT_TRUE(p->openCharge());
    EXPECT_EQ(p->openCharge()->adapterWatts, 65);

    const int resets = m.usage.resets;
    m.run(60);
    m.battery.next = fakes::discharging(10);
    m.clock.advance(secs(1));
    p->notePowerSourceEvent();
    m.drain();
    // Going back to battery resets the usage sampler, closes the charge record and withdraws the
    // figures a second time.
    EXPECT_EQ(m.usage.resets, resets + 1);
    EXPECT_FALSE(p->openCharge());
    EXPECT_EQ(m.liveSample.clears, 2);
}

TEST(PipelineLoop, OpenWindowFoundAtLaunchOnMainsIsStoredAsCompleted) {
    Machine m;
    EnergyWindow w;
    // This window was left open one minute back in a slot-aligned position. Starting on mains must
    // store it as completed, and the later battery tick must not drop it.
    w.timestamp = WindowSlot::start(m.clock.now().addingSeconds(-60));
    w.id = w.timestamp.identifier();
    w.durationSeconds = 40;
    w.totalEnergyWh = 0.1;
    m.memoryStore.windows[w.id] = {w, false};
    m.battery.next = fakes::onMains();
    auto p = m.makePipeline();
    p->start();
    EXPECT_FALSE(p->currentWindow());
    ASSERT_TRUE(m.memoryStore.windows.at(w.id).completed);
    m.battery.next = fakes::discharging(10);
    m.run(10);
    EXPECT_TRUE(m.memoryStore.windows.at(w.id).completed); // not dropped later
}

TEST(PipelineLoop, OpenWindowIsRewrittenAtMostEveryThirtySeconds) {
    Machine m;
    m.battery.script = [](Instant) { return fakes::discharging(12); };
    auto p = m.makePipeline();
    p->start();
    m.run(900);
    // A write without a completed window comes at least 30 s after the previous write.
    std::optional<Duration> last;
    int plain = 0;
    // Completed-window writes must carry their time-to-empty sample. Plain rewrites of the open
    // window come at least 30 s after the previous write of either kind.
    for (const auto& w : m.memoryStore.writes) {
        if (w.completed) {
            EXPECT_TRUE(w.withSample); // each completed window with its time-to-empty sample
        } else {
            ++plain;
            if (last) {
                EXPECT_GE(toSeconds(w.at - *last), 30.0);
            }
        }
        last = w.at;
    }
    EXPECT_GT(plain, 0);
}

TEST(PipelineLoop, CompletedWindowsRefusedByTheStoreAreWrittenLater) {
    struct Case {
        const char* name;
        double outageSeconds;
        bool endsOnMains; // recovery comes with the mains confirmation instead of a battery write
    };
    // The lossless check at the end applies only when the outage is shorter than
    // maxUnsavedCompleted slots of 90 s. The third case recovers through the mains confirmation.
    const Case cases[] = {{"ten minutes", 600, false}, {"two hours, bounded", 7200, false}, {"then mains", 600, true}};
    for (const auto& c : cases) {
        Machine m;
        m.battery.script = [](Instant) { return fakes::discharging(12); };
        auto p = m.makePipeline();
        p->start();
        m.run(300);
        const int before = m.memoryStore.completedCount();
        ASSERT_GT(before, 0) << c.name;

        m.memoryStore.failWrites = true;
        std::set<std::string> completedDuringOutage;
        // Records the id open at each 10 s step, so the set gathers every window that ran during
        // the outage.
        const auto countCompleted = [&] {
            if (p->currentWindow()) completedDuringOutage.insert(p->currentWindow()->id);
        };
        for (double t = 0; t < c.outageSeconds; t += 10) {
            countCompleted();
            m.run(10);
        }
        // No completed write succeeds during the outage, and the pipeline holds between one and
        // maxUnsavedCompleted of them in memory.
        EXPECT_EQ(m.memoryStore.completedCount(), before) << c.name;
        EXPECT_LE(p->unsavedCompletedCount(), PipelineService::maxUnsavedCompleted) << c.name;
        EXPECT_GT(p->unsavedCompletedCount(), 0u) << c.name;
        const std::size_t kept = p->unsavedCompletedCount();

        m.memoryStore.failWrites = false;
        if (c.endsOnMains) {
            m.battery.next = fakes::onMains();
            m.battery.script = nullptr;
            p->notePowerSourceEvent();
            m.run(1.5);
        } else {
            m.run(100);
        }
        // Recovery writes out the whole backlog.
        EXPECT_EQ(p->unsavedCompletedCount(), 0u) << c.name;
        // Every window kept during the outage is now stored, with its time-to-empty sample.
        EXPECT_GE(m.memoryStore.completedCount(), before + static_cast<int>(kept)) << c.name;
        for (const auto& [id, row] : m.memoryStore.windows) {
            // The greatest id in the set is skipped as the window still open when writes resumed.
            if (row.completed && completedDuringOutage.count(id) && id != completedDuringOutage.rbegin()->c_str()) {
                EXPECT_TRUE(m.memoryStore.samples.count(id)) << c.name << " " << id;
            }
        }
        if (c.outageSeconds < PipelineService::maxUnsavedCompleted * 90) {
            // A short outage loses nothing.
            for (const auto& id : completedDuringOutage) {
                if (id == *completedDuringOutage.rbegin()) continue; // still open when the outage ended
                ASSERT_TRUE(m.memoryStore.windows.count(id)) << c.name << " " << id;
                EXPECT_TRUE(m.memoryStore.windows.at(id).completed) << c.name << " " << id;
            }
        }
    }
}

namespace {
// Test double for both notifier interfaces, backed by plain signals the test emits from its own
// thread.
class Notifiers final : public PowerSourceNotifier, public SleepWakeNotifier {
public:
    Signal<> power, wake, willSleep;
    std::optional<Subscription> subscribe(std::function<void()> cb) override {
        return power.subscribe([cb] { cb(); });
    }
    Subscription onWillSleep(std::function<void()> cb) override { return willSleep.subscribe([cb] { cb(); }); }
    Subscription onDidWake(std::function<void()> cb) override { return wake.subscribe([cb] { cb(); }); }
};

// Polls up to 400 times at 5 ms, about two seconds, until the executor holds n tasks, and returns
// whether it got there.
bool waitForTicks(ManualExecutor& loop, std::size_t n) {
    for (int i = 0; i < 400 && loop.pending() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return loop.pending() >= n;
}
} // namespace

TEST(PipelineLoop, SystemPowerAndWakeEventsBecomeTicks) {
    Notifiers notifiers;
    PowerSourceService power(notifiers);
    Machine m;
    // With the manual executor, ticks posted from notifier callbacks queue up until the test
    // drains them.
    m.manual = true;
    m.powerSourceService = &power;
    m.sleepWake = &notifiers;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.manualLoop.drain(); // preparation and the first tick
    EXPECT_EQ(m.battery.fetches, 1);

    notifiers.wake.emit(); // on the notifier's thread: a wake tick
    ASSERT_EQ(m.manualLoop.pending(), 1u);
    notifiers.power.emit();
    notifiers.power.emit(); // same instant: thinned
    // The two simultaneous power emits collapse into one tick beside the wake tick, and the extra
    // 50 ms wait checks that no third tick arrives late.
    ASSERT_TRUE(waitForTicks(m.manualLoop, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m.manualLoop.pending(), 2u);
    m.manualLoop.drain();
    EXPECT_EQ(m.battery.fetches, 3);
    // After stop, a wake posts nothing.
    p->stop();
    notifiers.wake.emit();
    EXPECT_EQ(m.manualLoop.pending(), 0u);
}
