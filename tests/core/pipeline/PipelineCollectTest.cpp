/*
 * Drives the pipeline's collection step on a scripted machine in virtual time. OnCue decides when
 * a collection happens. Spy wraps the real projection service, records each environment passed to
 * a calculation and can slip a completed window into the next result. Rig starts the pipeline,
 * whose first collection only takes the sampler's baseline. collectAt then advances time, triggers
 * a collection through a power event or a wake, drains the main executor and asserts that a
 * collection ran. The tests cover gap detection, the session anchor, readings without a discharge
 * rate, window-close writes and the cadence of open-window writes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PipelineFakes.h"

using namespace vantorel;
using fakes::Machine;

namespace {

// Collects only when the test says so; timer ticks in between take no sample.
struct OnCue final : SamplingPolicyProtocol {
    bool due = false;
    // Time and the optional argument are ignored; only `due` decides.
    bool shouldCollect(Duration, std::optional<double>) const override { return due; }
    // Clearing `due` here is what lets collectAt confirm afterwards that a collection actually
    // ran.
    void markCollected(Duration) override { due = false; }
    void reset() override {}
};

// The real accounting, with every environment it was given noted, and a
// completed window of the test's making handed back on request.
struct Spy final : EnergyProjectionServiceProtocol {
    EnergyProjectionService real;
    // mutable because calculate is const in the interface yet must record every call.
    mutable std::vector<EnergyProjectionEnvironment> environments;
    mutable std::optional<EnergyWindow> nextCompleted;
    std::optional<EnergyProjectionResult> calculate(Instant date, double deltaTime, const BatterySnapshot& battery,
                                                    const std::vector<ProcessUsageSnapshot>& processes,
                                                    const std::optional<EnergyWindow>& existing,
                                                    const EnergyProjectionEnvironment& env) const override {
        environments.push_back(env);
        auto r = real.calculate(date, deltaTime, battery, processes, existing, env);
        if (r && nextCompleted) {
            // std::exchange hands the window over once and clears it, so only the next non-empty
            // result carries it.
            r->completedWindow = std::exchange(nextCompleted, std::nullopt);
        }
        return r;
    }
    EnergyWindow finalize(const EnergyWindow& w) const override { return real.finalize(w); }
};

struct Rig {
    Machine m;
    OnCue policy;
    Spy spy;
    std::shared_ptr<PipelineService> p;
    double at = 0; // seconds since start

    explicit Rig(std::optional<EnergyWindow> stored = std::nullopt) {
        m.samplingPolicy = &policy;
        m.predictionService = &spy;
        // Every reading shows a 12 W discharge unless a test replaces the script.
        m.battery.script = [](Instant) { return fakes::discharging(12); };
        // The stored window is placed in the store as already completed.
        if (stored) m.memoryStore.windows[stored->id] = {*stored, true};
        // `due` is set before start() so the start itself performs the baseline collection.
        policy.due = true;
        p = m.makePipeline();
        p->start(); // the first collection: the sampler's baseline only
    }
    // Moves to `seconds` after start and collects there, by a power event or a wake.
    void collectAt(double seconds, bool wake = false) {
        // Time advances by the difference from the last collection, so calls must come in
        // increasing order of seconds.
        m.run(seconds - at);
        at = seconds;
        policy.due = true;
        // Both events prompt a collection; the wake is also what marks a gap in the gap test.
        wake ? p->noteDidWake() : p->notePowerSourceEvent();
        m.drain();
        ASSERT_FALSE(policy.due) << "no collection at " << seconds;
    }
};

EnergyWindow completedWindow(Instant start, double seconds) {
    EnergyWindow w;
    w.timestamp = start;
    // The id is the start instant's identifier, matching how the store keys windows.
    w.id = start.identifier();
    w.durationSeconds = seconds;
    w.totalEnergyWh = 0.1;
    w.isMeasurementValid = true;
    w.isCompleted = true;
    return w;
}

} // namespace

TEST(PipelineCollect, FirstCollectionOnlyTakesTheBaseline) {
    Rig r;
    // The baseline collection computes nothing and writes nothing.
    EXPECT_TRUE(r.spy.environments.empty());
    EXPECT_TRUE(r.m.memoryStore.writes.empty());
    EXPECT_FALSE(r.p->currentWindow());
}

TEST(PipelineCollect, GapBeforeASampleIsMoreThanNinetySecondsOrAWake) {
    struct Case {
        double second;
        bool wake;
        bool gap;
    };
    // Samples 10 and 100 are 90 s apart with no gap; 10 and 101 are 91 s apart with a gap; a wake
    // marks a gap after only 5 s.
    const Case cases[] = {{100, false, false}, {101, false, true}, {15, true, true}};
    for (const auto& c : cases) {
        Rig r;
        r.collectAt(10); // the first accounted sample: nothing before it, no gap
        ASSERT_EQ(r.spy.environments.size(), 1u);
        EXPECT_FALSE(r.spy.environments[0].precededByGap);
        r.collectAt(c.second, c.wake);
        ASSERT_EQ(r.spy.environments.size(), 2u);
        EXPECT_EQ(r.spy.environments[1].precededByGap, c.gap) << c.second;
    }
}

TEST(PipelineCollect, SessionAnchorServesTheFirstAccountedSampleOnly) {
    const Instant start = *Instant::parseIdentifier("2024-05-01T12:00:03Z");
    const EnergyWindow stored = completedWindow(*Instant::parseIdentifier("2024-05-01T11:30:00Z"), 90);
    Rig r(stored);
    // The stored window predates the machine's start, so it is already closed when the first
    // sample is accounted.
    ASSERT_EQ(r.m.clock.now(), start);
    r.collectAt(10);
    r.collectAt(20);
    ASSERT_EQ(r.spy.environments.size(), 2u);
    ASSERT_TRUE(r.spy.environments[0].sessionAnchor);
    EXPECT_EQ(r.spy.environments[0].sessionAnchor->id, stored.id);
    // The anchor reaches the first accounted calculation only.
    EXPECT_FALSE(r.spy.environments[1].sessionAnchor);
}

TEST(PipelineCollect, ReadingWithoutDischargeRateAccountsNothing) {
    Rig r;
    r.collectAt(10);
    const auto floor = r.p->lastFloorWatts();
    ASSERT_TRUE(floor);
    r.m.battery.script = [](Instant) {
        auto b = fakes::discharging(12);
        // A reading without a discharge rate is still collected but accounts nothing.
        b.dischargeRate.reset();
        return b;
    };
    const auto writes = r.m.memoryStore.writes.size();
    r.collectAt(20);
    r.collectAt(60);
    // Neither later collection reached the projection, the floor did not move and nothing was
    // written.
    EXPECT_EQ(r.spy.environments.size(), 1u);
    EXPECT_EQ(r.p->lastFloorWatts(), floor);
    EXPECT_EQ(r.m.memoryStore.writes.size(), writes);
}

TEST(PipelineCollect, ClosingAWindowWritesItOnceWithItsSampleAndRebuildsSummaries) {
    struct Case {
        double seconds;
        bool firstMeasurement;
    };
    // A 30 s completed window counts as a first measurement and a 29 s one does not.
    const Case cases[] = {{30, true}, {29, false}};
    for (const auto& c : cases) {
        Rig r;
        r.collectAt(10);
        const auto rebuilds = r.p->sessionSummaryRebuilds();
        const auto writes = r.m.memoryStore.writes.size();
        EnergyWindow done = completedWindow(*Instant::parseIdentifier("2024-05-01T11:58:30Z"), c.seconds);
        done.sessionStartedAt = *Instant::parseIdentifier("2024-05-01T11:00:00Z");
        r.spy.nextCompleted = done;
        r.collectAt(12);
        // The completed window, the new current window and the sample go out in a single persist
        // call.
        ASSERT_EQ(r.m.memoryStore.writes.size(), writes + 1) << "one transaction";
        const auto& w = r.m.memoryStore.writes.back();
        EXPECT_EQ(w.completed, done.id);
        EXPECT_TRUE(w.current);
        EXPECT_TRUE(w.withSample);
        EXPECT_GT(r.p->sessionSummaryRebuilds(), rebuilds) << "rebuilt on the same tick";
        EXPECT_EQ(r.m.funnel.firstMeasurements > 0, c.firstMeasurement) << c.seconds;
    }
}

TEST(PipelineCollect, OpenWindowWriteWaitsThirtySeconds) {
    Rig r;
    // The first open-window write happens at once.
    r.collectAt(10); // written: the first write is always due
    ASSERT_EQ(r.m.memoryStore.writes.size(), 1u);
    r.collectAt(30); // 20 s later: nothing
    EXPECT_EQ(r.m.memoryStore.writes.size(), 1u);
    // 30 s after the last write, the open window is written again, alone.
    r.collectAt(40); // 30 s later: written, without a time-to-empty sample
    ASSERT_EQ(r.m.memoryStore.writes.size(), 2u);
    EXPECT_FALSE(r.m.memoryStore.writes.back().completed);
    EXPECT_FALSE(r.m.memoryStore.writes.back().withSample);
}
