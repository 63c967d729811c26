/*
 * Checks when the pipeline walks the process list for live samples and when it publishes or
 * withdraws the live figures, on a fake Machine whose clock, scheduler and main-thread queue the
 * tests advance by hand. The roundTripThroughMains helper takes an already started pipeline from
 * battery to confirmed mains and back, asserting the admitted source at each step. Later
 * expectations therefore start from a known battery state. Tests read counters on the fakes
 * (fetches, resets, clears, published shares), and the last test calls the static share
 * calculation directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PipelineFakes.h"

using namespace vantorel;
using fakes::Machine;

namespace {
Duration samplesSeconds(double s) { return durationFromSeconds(s); }

// Battery, then mains confirmed, then battery again.
void roundTripThroughMains(Machine& m, PipelineService& p) {
    m.battery.next = fakes::onMains();
    p.notePowerSourceEvent();
    m.run(1.5); // the confirmation tick admits mains
    ASSERT_EQ(p.powerGate().source, PowerSource::ac);
    m.battery.next = fakes::discharging(10);
    // The return event comes a full second after the confirmation tick, the spacing that the
    // thinning test shows is enough for a power event to get its own tick.
    m.clock.advance(samplesSeconds(1));
    p.notePowerSourceEvent();
    m.drain();
    ASSERT_EQ(p.powerGate().source, PowerSource::battery);
}
} // namespace

TEST(PipelineLiveSamples, NothingIsSampledOnMainsWhileNoWindowWatches) {
    Machine m;
    m.battery.next = fakes::onMains();
    auto p = m.makePipeline();
    p->start();
    m.run(60);
    p->notePowerSourceEvent();
    m.drain();
    // The immediate tick, six timer ticks over 60 s and the power event, which may be thinned,
    // give at least seven battery reads.
    EXPECT_GE(m.battery.fetches, 7);
    EXPECT_EQ(m.usage.fetches, 0); // the process walk is not spent on nobody
    EXPECT_TRUE(m.liveSample.breakdowns.empty());
    EXPECT_TRUE(m.liveSample.shares.empty());
    EXPECT_EQ(m.liveSample.clears, 0);
}

TEST(PipelineLiveSamples, EveryWatchedTickOnMainsWalksTheProcesses) {
    Machine m;
    m.battery.next = fakes::onMains();
    m.visibility.visible = true;
    auto p = m.makePipeline();
    p->start();
    // On mains with the window visible, start already walks the processes once, and each 10 s tick
    // adds one, so 30 s brings the count to four.
    EXPECT_EQ(m.usage.fetches, 1);
    m.run(30);
    EXPECT_EQ(m.usage.fetches, 4);
    m.visibility.visible = false;
    m.run(30);
    // Hiding the window stops the walks, so 30 more seconds leave the count at four.
    EXPECT_EQ(m.usage.fetches, 4);
}

TEST(PipelineLiveSamples, FirstCollectionsOnlyTakeTheSamplersBaseline) {
    for (const bool watched : {false, true}) {
        Machine m;
        m.visibility.visible = watched;
        m.battery.next = fakes::discharging(10);
        auto p = m.makePipeline();
        p->start();
        m.drain();
        // Start walks the processes exactly once whether or not the window is watched, and that
        // lone collection opens no window.
        EXPECT_EQ(m.usage.fetches, 1) << watched;
        // The live shares neither moved nor were withdrawn.
        EXPECT_TRUE(m.liveSample.shares.empty()) << watched;
        EXPECT_EQ(m.liveSample.clears, 0) << watched;
        EXPECT_FALSE(p->currentWindow()) << watched;

        // After a change back to battery the sampler starts over.
        m.run(30);
        roundTripThroughMains(m, *p);
        const auto clears = m.liveSample.clears; // the change itself withdraws the figures
        const auto shares = m.liveSample.shares.size();
        const auto resets = m.usage.resets;
        // The return to battery resets the usage sampler once, so the drain below must neither
        // clear nor publish anything.
        EXPECT_EQ(resets, 1) << watched;
        EXPECT_FALSE(p->currentWindow()) << watched;
        m.drain();
        EXPECT_EQ(m.liveSample.clears, clears) << watched;
        EXPECT_EQ(m.liveSample.shares.size(), shares) << watched;
    }
}

TEST(PipelineLiveSamples, ASampleTheAccumulatorRefusesWithdrawsTheFiguresWithoutWaiting) {
    struct Case {
        const char* name;
        bool wake;
    };
    // Two routes to a refused sample: a timer tick after a 60 s sleep, past the 40 s gap, and a
    // wake after only 20 s.
    for (const Case c : {Case{"more than 40 s since the last sample", false}, Case{"a wake", true}}) {
        Machine m;
        m.visibility.visible = true;
        m.battery.next = fakes::discharging(10);
        auto p = m.makePipeline();
        p->start();
        m.run(40);
        ASSERT_EQ(m.liveSample.clears, 0) << c.name;
        m.clock.sleep(samplesSeconds(c.wake ? 20 : 60)); // a collection is due either way
        if (c.wake)
            p->noteDidWake();
        else
            m.scheduler.runDue();
        // Handed to the main thread, not called from the loop.
        EXPECT_EQ(m.liveSample.clears, 0) << c.name;
        // Draining the main queue runs the posted withdrawal, and at least one task must be
        // waiting.
        EXPECT_GE(m.main.drain(), 1u) << c.name;
        EXPECT_EQ(m.liveSample.clears, 1) << c.name;
    }
}

TEST(PipelineLiveSamples, PoolShareOfMachine) {
    // Each case's floor function ignores its argument and returns a fixed floor.
    const auto floorOf = [](double floor) { return [floor](double) { return floor; }; };
    struct Case {
        const char* name;
        std::optional<double> discharge;
        std::optional<double> load;
        double floor;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked cases: (10-7)/10 = 0.3; (20-0.5)/20 = 0.975 is capped at 0.95; a floor above the draw
    // still leaves 0.05; with both readings, (20-7)/20 = 0.65 ignores the load; a zero rate gives
    // 1 despite a 10 W load.
    const Case cases[] = {
        {"10 W over a floor of 7 W", 10, std::nullopt, 7, 0.3},
        {"20 W over 0.5 W is capped", 20, std::nullopt, 0.5, 0.95},
        {"a floor above the draw keeps a floor of its own", 10, std::nullopt, 12, 0.05},
        {"no discharge rate: the machine's load", std::nullopt, 10, 7, 0.3},
        {"the discharge rate comes first", 20, 10, 7, 0.65},
        {"no discharge rate and no load", std::nullopt, std::nullopt, 7, 1},
        {"a zero discharge rate", 0, 10, 7, 1},
        {"a negative discharge rate", -5, std::nullopt, 7, 1},
        {"a discharge rate that is not a number", nan, std::nullopt, 7, 1},
    };
    for (const auto& c : cases) {
        BatterySnapshot b;
        b.dischargeRate = c.discharge;
        b.systemLoadWatts = c.load;
        EXPECT_NEAR(PipelineService::poolShareOfMachine(std::nullopt, b, floorOf(c.floor)), c.expected, 1e-12)
            << c.name;
        // A window without energy leaves the decision to the reading.
        EnergyWindow empty;
        // This window has no totalEnergyWh set, so its 30 W average and 3 W baseline must not
        // change the result.
        empty.avgWatts = 30;
        empty.baselineWattsMean = 3;
        EXPECT_NEAR(PipelineService::poolShareOfMachine(empty, b, floorOf(c.floor)), c.expected, 1e-12) << c.name;
    }

    // A window with energy decides by its own fractions, whatever the reading.
    EnergyWindow w;
    w.totalEnergyWh = 0.5;
    w.avgWatts = 20;
    w.baselineWattsMean = 8; // managed fraction 0.6
    w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.003;
    w.unattributedManagedEnergyWh = 0.001; // named share 0.75
    BatterySnapshot b;
    b.dischargeRate = 10;
    // (20-8)/20 = 0.6 managed times 0.003/(0.003+0.001) = 0.75 named gives 0.45, although the 10 W
    // reading over a 7 W floor alone would give 0.3.
    EXPECT_NEAR(PipelineService::poolShareOfMachine(w, b, floorOf(7)), 0.45, 1e-12);
}
