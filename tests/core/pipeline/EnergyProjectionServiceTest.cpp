/*
 * Drives EnergyProjectionService::calculate one sample at a time and feeds each result's
 * currentWindow back in as the next call's open window. It checks which samples are admitted, how
 * 90-second windows are filled, split at slot boundaries and closed, how energy is shared among
 * processes and hardware counters, and how session and tick fields carry over. Each call takes the
 * sample's end time, its length in seconds, a battery snapshot from fakes::discharging,
 * per-process usage snapshots, the open window if any, and an environment with the floor estimate,
 * display state and counter flags. prune and finalize, which trim small process records, are
 * checked last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pipeline/EnergyProjectionService.h"
#include "core/pipeline/EnergyWindowShares.h"
#include "PipelineFakes.h"

using namespace vantorel;

namespace {

// Dereferences the parse result unchecked, so every time string in these tests has to parse.
Instant utc(const char* text) { return *Instant::parseIdentifier(text); }

using fakes::discharging;

// Every record has parent 1 and a path built from its pid, so two pids never share a path; the
// bundle identifier is set only when given.
ProcessUsageSnapshot proc(std::int32_t pid, std::uint64_t nj, std::uint64_t gpuNS = 0, const char* bundle = nullptr) {
    ProcessUsageSnapshot p;
    p.pid = pid;
    p.ppid = 1;
    if (bundle) p.bundleID = bundle;
    p.path = "/usr/bin/app" + std::to_string(pid);
    p.energyNJ = nj;
    p.gpuTimeNS = gpuNS;
    return p;
}

// Defaults to a 7.5 W floor from the prior source, a display that is on with its backlight at half
// its maximum (0.5 of 1) and a measured coalition; tests change only the fields under study.
EnergyProjectionEnvironment environment(double floorWatts = 7.5,
                                        FloorEstimator::Source source = FloorEstimator::Source::prior) {
    EnergyProjectionEnvironment env;
    env.floor = {floorWatts, source, FloorEstimator::Confidence::normal};
    env.display.backlightMicroAmps = 0.5;
    env.display.backlightMaxMicroAmps = 1;
    env.display.isDisplayOn = true;
    env.coalitionMeasured = true;
    return env;
}

// Nanojoules that make `wh` watt-hours.
std::uint64_t nanojoules(double wh) { return static_cast<std::uint64_t>(std::llround(wh * 3600 / 1e-9)); }

// calculate is called on a const instance, so each test carries window state through the
// open-window argument and the returned currentWindow.
const EnergyProjectionService projection;

} // namespace

// Admission requires an interval from 1 s to 40 s inclusive and a discharge rate of at least 2 W;
// NaN or infinite inputs are rejected, as is a snapshot with no discharge rate at all.
TEST(EnergyProjection, AdmitsIntervalsOneToFortySecondsAndRatesFromTwoWatts) {
    struct Case {
        double dt, watts;
        bool admitted;
    };
    const Case cases[] = {{0.999, 10, false}, {40.001, 10, false}, {10, 1.99, false}, {1, 10, true},
                          {40, 10, true},     {10, 2, true},       {std::nan(""), 10, false},
                          {10, std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases) {
        const auto r = projection.calculate(utc("2024-05-01T12:00:10Z"), c.dt, discharging(c.watts), {}, std::nullopt,
                                         environment());
        EXPECT_EQ(r.has_value(), c.admitted) << c.dt << " s at " << c.watts << " W";
    }
    BatterySnapshot noRate = discharging(10);
    noRate.dischargeRate.reset();
    EXPECT_FALSE(projection.calculate(utc("2024-05-01T12:00:10Z"), 10, noRate, {}, std::nullopt, environment()));
}

// A window holds the energy of its own 90 s and no more: twelve-second
// samples that began before the slot used to fill it with 96 s of energy
// over 90 s, 10.7 W for a 10 W drain.
TEST(EnergyProjection, TwelveSecondSamplesFillTheirWindowWithExactlyItsOwnSpan) {
    // The sample ending at 12:34:31 covers 12:34:19 to 12:34:31, and only its last second falls in
    // the 12:34:30 slot. Eight samples therefore fill 1 + 7 × 12 = 85 s, and avgWatts stays
    // exactly 10 W throughout.
    std::optional<EnergyWindow> open;
    // The first reaches 11 s back into a slot without a window: that part is left out.
    Instant t = utc("2024-05-01T12:34:31Z");
    for (int i = 0; i < 8; ++i, t = t.addingSeconds(12)) {
        auto r = projection.calculate(t, 12, discharging(10), {proc(10, nanojoules(0.01))}, open, environment());
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->completedWindow);
        open = r->currentWindow;
        EXPECT_NEAR(open->avgWatts, 10, 1e-9) << i;
    }
    EXPECT_EQ(open->id, "2024-05-01T12:34:30Z");
    EXPECT_EQ(open->timestamp, utc("2024-05-01T12:34:30Z"));
    EXPECT_DOUBLE_EQ(open->durationSeconds, 85);
    EXPECT_EQ(open->activityTickCount, 8);
    EXPECT_FALSE(open->isCompleted);

    // 12:36:07, 12 s: 5 s belong to the open window, 7 s to the next.
    const auto r = projection.calculate(t, 12, discharging(10), {proc(10, nanojoules(0.01))}, open, environment());
    // The ninth sample ends at 12:36:07 and spans the boundary at 12:36:00, so this call both
    // closes the old window and opens the next.
    ASSERT_TRUE(r && r->completedWindow);
    const auto& done = *r->completedWindow;
    EXPECT_TRUE(done.isCompleted);
    EXPECT_DOUBLE_EQ(done.durationSeconds, 90);
    // 90 s at 10 W is 0.25 Wh. The only process receives all of it, not the 0.01 Wh per sample it
    // reported, since process energy is a share of the battery's draw.
    EXPECT_NEAR(done.totalEnergyWh, 90 * 10 / 3600.0, 1e-12);
    EXPECT_NEAR(done.avgWatts, 10, 1e-9);
    EXPECT_EQ(done.activityTickCount, 8); // the sample counts in the window it was taken in
    ASSERT_EQ(done.processEnergyList.size(), 1u);
    EXPECT_NEAR(done.processEnergyList[0].energyWh, 90 * 10 / 3600.0, 1e-12);
    EXPECT_EQ(r->currentWindow.id, "2024-05-01T12:36:00Z");
    EXPECT_DOUBLE_EQ(r->currentWindow.durationSeconds, 7);
    EXPECT_NEAR(r->currentWindow.avgWatts, 10, 1e-9);
}

// The sample that closes a window is split between the two by time, unless
// the finished window is not the previous slot's or the sample may not
// extend it (after a gap, or read while charging): then the part before the
// slot is in no window.
TEST(EnergyProjection, ASampleAcrossTheBoundaryIsSplitBetweenTheTwoWindowsByTime) {
    // The first sample ends at 12:00:10 and the second at 12:01:29, both inside the slot from
    // 12:00:00 to 12:01:30, so b's open window holds 20 s and nothing is closed yet.
    auto a = projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10), {proc(10, nanojoules(0.01))},
                               std::nullopt, environment());
    auto b = projection.calculate(utc("2024-05-01T12:01:29Z"), 10, discharging(10), {proc(10, nanojoules(0.01))},
                               a->currentWindow, environment());
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->completedWindow);
    EXPECT_EQ(b->currentWindow.id, "2024-05-01T12:00:00Z");

    // A gap before the sample and a charging reading are the two conditions, besides a
    // non-adjacent window, under which the part before the boundary is dropped instead of added to
    // the finished window.
    EnergyProjectionEnvironment gap = environment();
    gap.precededByGap = true;
    BatterySnapshot charging = discharging(10);
    charging.power = 1.5;
    // A copy of the open window relabelled to a slot two slots earlier than 12:01:30, so it is not
    // the slot just before the new sample.
    EnergyWindow older = b->currentWindow;
    older.id = "2024-05-01T11:58:30Z";
    older.timestamp = utc("2024-05-01T11:58:30Z");
    const struct {
        const char* name;
        const char* at;
        EnergyProjectionEnvironment env;
        BatterySnapshot battery;
        const EnergyWindow& open;
        double finishedSeconds, newSeconds;
    } cases[] = {
        {"at the boundary", "2024-05-01T12:01:30Z", environment(), discharging(10), b->currentWindow, 30, 0},
        {"half across", "2024-05-01T12:01:35Z", environment(), discharging(10), b->currentWindow, 25, 5},
        {"after a gap", "2024-05-01T12:01:35Z", gap, discharging(10), b->currentWindow, 20, 5},
        {"while charging", "2024-05-01T12:01:35Z", environment(), charging, b->currentWindow, 20, 5},
        {"an older window", "2024-05-01T12:01:35Z", environment(), discharging(10), older, 20, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each sample is 10 s long. Ending at 12:01:30, all of it extends the old window (20 + 10
        // = 30 s, new 0 s). Ending at 12:01:35, 5 s go to each side (25 and 5), or the first 5 s
        // are dropped, leaving 20 and 5.
        const auto r = projection.calculate(utc(c.at), 10, c.battery, {proc(10, nanojoules(0.01))}, c.open, c.env);
        ASSERT_TRUE(r && r->completedWindow);
        const auto& done = *r->completedWindow;
        EXPECT_EQ(done.id, c.open.id);
        EXPECT_TRUE(done.isCompleted);
        EXPECT_DOUBLE_EQ(done.durationSeconds, c.finishedSeconds);
        EXPECT_NEAR(done.totalEnergyWh, c.finishedSeconds * 10 / 3600.0, 1e-12);
        EXPECT_NEAR(done.avgWatts, 10, 1e-9);
        ASSERT_EQ(done.processEnergyList.size(), 1u);
        EXPECT_NEAR(done.processEnergyList[0].energyWh, done.totalEnergyWh, 1e-12);
        EXPECT_EQ(done.lastRemainingWh, c.open.lastRemainingWh); // its readings end where it did

        EXPECT_EQ(r->currentWindow.id, "2024-05-01T12:01:30Z");
        EXPECT_EQ(r->currentWindow.activityTickCount, 1);
        EXPECT_DOUBLE_EQ(r->currentWindow.durationSeconds, c.newSeconds);
        EXPECT_NEAR(r->currentWindow.totalEnergyWh, c.newSeconds * 10 / 3600.0, 1e-12);
        // A new window that received 0 s has no process record at all.
        EXPECT_EQ(r->currentWindow.processEnergyList.size(), c.newSeconds > 0 ? 1u : 0u);
    }
}

// With no counters, the pool is system watts minus the floor, kept between 5 % and 95 % of the 10
// W draw. A floor of 9.8 leaves 0.2 W, raised to 0.5 W; a floor of 0.2 leaves 9.8 W, lowered to
// 9.5 W; a floor of 7.5 leaves 2.5 W, unchanged. Each clamp adds one to clampTickCount.
TEST(EnergyProjection, PoolWithoutCountersIsRailedBetweenFiveAndNinetyFivePercent) {
    struct Case {
        double floor, poolWatts;
        bool railed;
    };
    for (const Case c : {Case{9.8, 0.5, true}, Case{0.2, 9.5, true}, Case{7.5, 2.5, false}}) {
        // Plenty of process energy: the pool caps what is attributed.
        const auto r = projection.calculate(utc("2024-05-01T12:00:40Z"), 36, discharging(10), {proc(10, nanojoules(1))},
                                         std::nullopt, environment(c.floor));
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->currentWindow.cpuManagedEnergyWh, 36 * c.poolWatts / 3600, 1e-12) << c.floor;
        EXPECT_EQ(r->currentWindow.clampTickCount, c.railed ? 1 : 0) << c.floor;
        EXPECT_EQ(r->currentWindow.unattributedManagedEnergyWh, 0);
        EXPECT_FALSE(r->currentWindow.managedMeasured);
    }
}

// The counter values total more than the 9 s × 10 W = 0.025 Wh drawn. CPU's 0.02 Wh fits, leaving
// 0.005 Wh of room; GPU and ane together report 0.015 Wh, so each is scaled by 0.005 / 0.015 =
// 1/3, and the managed total comes to 0.025 Wh.
TEST(EnergyProjection, CountersScaleTheExtraEnergiesDownToTheRoomLeft) {
    EnergyProjectionEnvironment env = environment();
    ManagedPowerProvider::Sample m{};
    m.cpuWh = 0.02;
    m.gpuWh = 0.01;
    m.aneWh = 0.005;
    m.cameraWh = 0.001;
    m.displayWh = 0;
    env.managed = m;
    // sysWh = 9 s × 10 W = 0.025 Wh; procWh 0.03.
    const auto r = projection.calculate(utc("2024-05-01T12:00:10Z"), 9, discharging(10),
                                     {proc(10, nanojoules(0.02), 300), proc(11, nanojoules(0.01), 0),
                                      proc(12, 0, 100)},
                                     std::nullopt, env);
    ASSERT_TRUE(r);
    const auto& w = r->currentWindow;
    // The scaled GPU and ane energies are expected to be unattributed in total, as 0.015 / 3,
    // while the CPU part leaves nothing unattributed.
    EXPECT_NEAR(w.cpuManagedEnergyWh, 0.02, 1e-12);
    EXPECT_NEAR(w.gpuManagedEnergyWh, 0.01 / 3, 1e-9);
    EXPECT_NEAR(w.aneManagedEnergyWh, 0.005 / 3, 1e-9);
    EXPECT_NEAR(w.unattributedManagedEnergyWh, 0.015 / 3, 1e-9);
    EXPECT_EQ(w.cpuUnattributedManagedEnergyWh, 0);
    EXPECT_NEAR(w.managedEnergyWh, 0.02 + 0.005, 1e-9);
    EXPECT_EQ(w.clampTickCount, 0);
    EXPECT_TRUE(w.managedMeasured);
    ASSERT_EQ(w.blockEnergyWh.size(), 1u); // zero blocks are not entered
    EXPECT_DOUBLE_EQ(w.blockEnergyWh.at("camera"), 0.001);
    // Per process: a share of all energy drawn, GPU by GPU time; pid 12 has GPU time only.
    ASSERT_EQ(w.processEnergyList.size(), 3u);
    // Process energies sum to the 0.025 Wh drawn, not to the 0.03 Wh the processes reported. GPU
    // energy is split by GPU time, 300 ns against 100 ns, so pid 12 gets a quarter of 0.01 / 3.
    double e = 0, g = 0;
    for (const auto& p : w.processEnergyList) {
        e += p.energyWh;
        g += p.gpuWh;
        if (p.pid == 12) {
            EXPECT_EQ(p.energyWh, 0);
            EXPECT_NEAR(p.gpuWh, 0.01 / 3 / 4, 1e-9);
        }
    }
    EXPECT_NEAR(e, 0.025, 1e-12);
    EXPECT_NEAR(g, 0.01 / 3, 1e-9);

    // Without counters a GPU-only process gets no record.
    const auto plain = projection.calculate(utc("2024-05-01T12:00:10Z"), 9, discharging(10),
                                         {proc(10, nanojoules(0.02)), proc(12, 0, 100)}, std::nullopt, environment());
    // With no counters, pid 12 has no energy and no GPU share, so only pid 10 gets a record.
    ASSERT_EQ(plain->currentWindow.processEnergyList.size(), 1u);
}

// Each 10 s sample at 10 W holds 100 / 3600 Wh. Pid 10 holds 1000 of 2000 nJ in the first sample
// (0.5) and 3000 of 4000 nJ in the second (0.75), and both parts must fold into one record, while
// pids 11 and 12, with different paths, stay apart.
TEST(EnergyProjection, ProcessesMergeByBundleOrPathAndPid) {
    auto a = projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10),
                               {proc(10, 1000, 0, "org.example.Editor"), proc(11, 1000)}, std::nullopt, environment());
    auto b = projection.calculate(utc("2024-05-01T12:00:20Z"), 10, discharging(10),
                               {proc(10, 3000, 0, "org.example.Editor"), proc(12, 1000)}, a->currentWindow,
                               environment());
    const auto& list = b->currentWindow.processEnergyList;
    ASSERT_EQ(list.size(), 3u);
    for (const auto& p : list) {
        if (p.pid == 10) {
            EXPECT_EQ(p.bundleID, std::optional<std::string>("org.example.Editor"));
            EXPECT_NEAR(p.energyWh, 10 * 10 / 3600.0 * 0.5 + 10 * 10 / 3600.0 * 0.75, 1e-12);
        }
    }
}

TEST(EnergyProjection, GapsAndChargingInvalidateTheWholeWindow) {
    EnergyProjectionEnvironment gap = environment();
    gap.precededByGap = true;
    // A gap makes the whole window invalid, including the part measured before it, and a later
    // clean sample does not restore it.
    auto a = projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10), {}, std::nullopt, environment());
    EXPECT_TRUE(a->currentWindow.isMeasurementValid);
    auto b = projection.calculate(utc("2024-05-01T12:00:20Z"), 10, discharging(10), {}, a->currentWindow, gap);
    EXPECT_FALSE(b->currentWindow.isMeasurementValid);
    EXPECT_NEAR(b->currentWindow.totalEnergyWh, 2 * 100 / 3600.0, 1e-12); // the energy still counts
    auto c = projection.calculate(utc("2024-05-01T12:00:30Z"), 10, discharging(10), {}, b->currentWindow, environment());
    EXPECT_FALSE(c->currentWindow.isMeasurementValid); // never clears within the window

    // Only power changes, so the discharge rate still admits the sample. A reading of 1.5 W marks
    // the window invalid as charging, and one of 1.0 W does not.
    BatterySnapshot charging = discharging(10);
    charging.power = 1.5;
    EXPECT_FALSE(projection.calculate(utc("2024-05-01T12:00:10Z"), 10, charging, {}, std::nullopt, environment())
                     ->currentWindow.isMeasurementValid);
    charging.power = 1.0;
    EXPECT_TRUE(projection.calculate(utc("2024-05-01T12:00:10Z"), 10, charging, {}, std::nullopt, environment())
                    ->currentWindow.isMeasurementValid);
}

TEST(EnergyProjection, WindowStartValuesFollonTheSession) {
    // With no open window and no anchor, the session starts at the start of the sample's slot,
    // 12:00:00.
    auto first = projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10, 40, 60), {}, std::nullopt,
                                   environment());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->currentWindow.sessionStartedAt, utc("2024-05-01T12:00:00Z")); // no anchor: new session
    // Next slot, same session: starts where the previous window ended.
    auto next = projection.calculate(utc("2024-05-01T12:01:35Z"), 10, discharging(10, 39.8, 59), {}, first->currentWindow,
                                  environment());
    EXPECT_DOUBLE_EQ(next->currentWindow.firstRemainingWh, 40);
    EXPECT_DOUBLE_EQ(next->currentWindow.firstChargePercent, 60);
    EXPECT_EQ(next->currentWindow.sessionStartedAt, utc("2024-05-01T12:00:00Z"));

    // A reboot between them (uptime went down): a new session from the new slot, values from the reading.
    BatterySnapshot rebooted = discharging(10, 39.8, 59);
    // Uptime 100 s is the drop that marks a reboot here, so the new window starts its own session
    // at its slot, 12:01:30.
    rebooted.uptime = 100;
    auto fresh = projection.calculate(utc("2024-05-01T12:01:35Z"), 10, rebooted, {}, first->currentWindow,
                                   environment());
    EXPECT_EQ(fresh->currentWindow.sessionStartedAt, utc("2024-05-01T12:01:30Z"));
    EXPECT_DOUBLE_EQ(fresh->currentWindow.firstRemainingWh, 39.8);
    EXPECT_DOUBLE_EQ(fresh->currentWindow.firstChargePercent, 59);

    // An anchor without uptime passes its session start on; with neither, a new session.
    EnergyProjectionEnvironment env = environment();
    // An anchor with uptime 0 passes its session start on even without an open window; once its
    // start is cleared, the session falls back to the sample's slot.
    EnergyWindow anchor;
    anchor.uptimeSeconds = 0;
    anchor.sessionStartedAt = utc("2024-05-01T09:00:00Z");
    env.sessionAnchor = anchor;
    EXPECT_EQ(projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10), {}, std::nullopt, env)
                  ->currentWindow.sessionStartedAt,
              utc("2024-05-01T09:00:00Z"));
    anchor.sessionStartedAt.reset();
    env.sessionAnchor = anchor;
    EXPECT_EQ(projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10), {}, std::nullopt, env)
                  ->currentWindow.sessionStartedAt,
              utc("2024-05-01T12:00:00Z"));
}

// Four 10 s samples with changing floor sources. Prior counts once; anchor and relaxing both count
// toward anchorTickCount, making 2; rail counts once. baselineWattsMean is the plain mean of 7.5,
// 6.0, 7.5 and 3.0 because the samples are equally long, while baselineWatts and baselineSource
// follow the last sample. The display is on in two of four samples.
TEST(EnergyProjection, RunningMeansAndTickCounters) {
    std::optional<EnergyWindow> open;
    const FloorEstimator::Source sources[] = {FloorEstimator::Source::prior, FloorEstimator::Source::anchor,
                                              FloorEstimator::Source::relaxing, FloorEstimator::Source::rail};
    const double floors[] = {7.5, 6.0, 7.5, 3.0};
    for (int i = 0; i < 4; ++i) {
        EnergyProjectionEnvironment env = environment(floors[i], sources[i]);
        env.display.isDisplayOn = i % 2 == 0;
        env.display.externalDisplayCount = i;
        open = projection.calculate(utc("2024-05-01T12:00:10Z").addingSeconds(i * 10), 10, discharging(10), {}, open, env)
                   ->currentWindow;
    }
    EXPECT_EQ(open->priorTickCount, 1);
    EXPECT_EQ(open->anchorTickCount, 2);
    EXPECT_EQ(open->railTickCount, 1);
    EXPECT_DOUBLE_EQ(open->baselineWattsMean, (7.5 + 6.0 + 7.5 + 3.0) / 4);
    EXPECT_DOUBLE_EQ(open->baselineWatts, 3.0);
    EXPECT_EQ(open->baselineSource, 2);
    EXPECT_DOUBLE_EQ(open->displayOnFraction, 0.5);
    EXPECT_DOUBLE_EQ(open->backlightMicroAmps, 0.5);
    EXPECT_EQ(open->externalDisplayCount, 3); // this sample's count, not averaged
}

// Adding the largest unsigned count must stop at the largest signed value rather than wrap, and a
// remainder 5 short of that limit, added twice, must stop there as well.
TEST(EnergyProjection, EnergyCountersSaturateInsteadOfWrapping) {
    EnergyProjectionEnvironment env = environment();
    env.activityNJ = std::numeric_limits<std::uint64_t>::max();
    env.coalitionRemainderNJ = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - 5;
    auto a = projection.calculate(utc("2024-05-01T12:00:10Z"), 10, discharging(10), {}, std::nullopt, env);
    EXPECT_EQ(a->currentWindow.processEnergyNJTotal, std::numeric_limits<std::int64_t>::max());
    auto b = projection.calculate(utc("2024-05-01T12:00:20Z"), 10, discharging(10), {}, a->currentWindow, env);
    EXPECT_EQ(b->currentWindow.processEnergyNJTotal, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(b->currentWindow.coalitionRemainderNJ, std::numeric_limits<std::int64_t>::max());
}

TEST(EnergyProjection, PruneKeepsRecordsAboveTheReliefShare) {
    // Empty input gives an empty list, and two records with no energy at all are both kept.
    EXPECT_TRUE(EnergyProjectionService::prune({}, 4).empty());
    ProcessEnergy zero;
    zero.path = "/z";
    EXPECT_EQ(EnergyProjectionService::prune({zero, zero}, 1).size(), 2u);

    ProcessEnergy big, tiny, gpuOnly;
    big.path = "/big";
    big.energyWh = 1;
    tiny.path = "/tiny";
    tiny.energyWh = 0.00005; // 0.005 % of the energy
    gpuOnly.path = "/gpu";
    gpuOnly.gpuWh = 0.1;
    // The second argument sets the share a record needs to stay: 4 gives the lower bar of the open
    // window, 1 the higher bar of a finished one. A record with GPU energy and no other energy is
    // kept on its GPU energy, and kept records stay in input order.
    const auto open = EnergyProjectionService::prune({big, tiny, gpuOnly}, 4); // needs 0.0025 %
    EXPECT_EQ(open.size(), 3u);
    const auto done = EnergyProjectionService::prune({big, tiny, gpuOnly}, 1); // needs 0.01 %
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].path, "/big");
    EXPECT_EQ(done[1].path, "/gpu");

    EnergyWindow w;
    w.processEnergyList = {big, tiny};
    w.totalEnergyWh = 5;
    // finalize marks the window completed and prunes its list at the finished-window bar, so tiny
    // is dropped while totalEnergyWh still counts its energy.
    const auto f = projection.finalize(w);
    EXPECT_TRUE(f.isCompleted);
    EXPECT_EQ(f.processEnergyList.size(), 1u);
    EXPECT_EQ(f.totalEnergyWh, 5); // removed energy stays in the totals
}
