/*
 * Tests the window statistics of EnergyAggregationService through the test-access type T. Covered
 * are which windows give context, how baseMetrics sums energy and splits it into pool, chip parts
 * and a hardware rest, and how it picks the prediction horizon. Also tested are how processes
 * merge across windows, which pids count as live, and how remaining battery energy is smoothed.
 * The window helper's defaults give 10 W and 0.25 Wh per window, 90 s apart, and a 0.5 pool
 * fraction without chip counters; the expected values are traced from these.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AggregationTestSupport.h"

using namespace vantorel;
using namespace vantorel::testing_aggregation;
using T = EnergyAggregationServiceTestAccess;

// A usable window has a valid measurement, lasts at least 30 s (29.9 s falls short, 30 s counts)
// and drew nonzero power. hasContext needs minWindows of them, and an empty list gives false even
// for a minimum of 0.
TEST(AggregationBaseMetrics, ContextNeedsEnoughUsableWindows) {
    EnergyWindow invalid = window(2);
    invalid.isMeasurementValid = false;
    const EnergyWindow brief = window(3, 10, 29.9);
    const EnergyWindow empty = window(4, 0);
    const std::vector<EnergyWindow> oneUsable{window(1), invalid, brief, empty, invalid, brief};
    struct Case {
        std::vector<EnergyWindow> windows;
        int minWindows;
        bool expected;
    };
    for (const auto& c : {Case{oneUsable, 2, false}, Case{oneUsable, 1, true}, Case{{}, 0, false},
                          Case{{window(1), window(2)}, 2, true}, Case{{window(1, 10, 30), window(2)}, 2, true},
                          Case{{window(1), window(2)}, 3, false}})
        EXPECT_EQ(T::hasContext(c.windows, c.minWindows), c.expected)
            << c.windows.size() << " windows, min " << c.minWindows;
}

TEST(AggregationBaseMetrics, WindowWithNonFiniteEnergyIsLeftOut) {
    EnergyWindow broken = window(2);
    broken.totalEnergyWh = std::numeric_limits<double>::infinity();
    EnergyWindow forever = window(3);
    forever.durationSeconds = std::numeric_limits<double>::infinity();
    // The infinite-energy and infinite-duration windows drop out, leaving two 0.25 Wh windows at
    // 10 W.
    const auto b = T::baseMetrics({window(1), broken, forever, window(4)});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->windows.size(), 2u);
    EXPECT_DOUBLE_EQ(b->totalSysWh, 0.5);
    EXPECT_DOUBLE_EQ(b->avgW, 10);
}

TEST(AggregationBaseMetrics, ProcessesAggregateByKey) {
    // No chip counters: the named share is 1 and GPU energy counts nothing; pool fraction 0.5.
    std::vector<EnergyWindow> ws{window(1), window(2), window(3)};
    ProcessEnergy first = process("com.example.editor", 101, 0.1);
    first.isSystem = true;
    first.path = "/first/path";
    ws[0].processEnergyList = {first, process("/usr/bin/idle", 5, 0)};
    ws[1].processEnergyList = {process("com.example.editor", 102, 0.1), process("/usr/bin/idle", 6, 0)};
    ProcessEnergy last = process("com.example.editor", 103, 0.2);
    last.ppid = 77;
    ws[2].processEnergyList = {last};

    const auto aggregated = T::aggregateProcesses(ws);
    ASSERT_EQ(aggregated.size(), 1u); // the idle process never drew anything
    const ProcessEnergy& p = aggregated[0];
    // pid and ppid come from the newest window, path and isSystem from the first. Energy is (0.1 +
    // 0.1 + 0.2) × 0.5 = 0.2 Wh.
    EXPECT_EQ(p.pid, 103);
    EXPECT_EQ(p.ppid, 77);
    EXPECT_EQ(p.path, "/first/path");
    EXPECT_TRUE(p.isSystem);
    EXPECT_DOUBLE_EQ(p.energyWh, 0.2);

    // With chip counters the GPU energy joins the whole: energyWh = CPU + GPU pool energy.
    EnergyWindow managed = window(1);
    managed.managedMeasured = true;
    managed.cpuManagedEnergyWh = 0.1;
    managed.unattributedManagedEnergyWh = 0.1;
    managed.processEnergyList = {process("com.example.game", 1, 0.02, 0.05)};
    const auto withGpu = T::aggregateProcesses({managed});
    ASSERT_EQ(withGpu.size(), 1u);
    // cpuScale = 0.5 x 0.5, gpuFactor = 0.25 x 0.5 / 0.2
    EXPECT_NEAR(withGpu[0].gpuWh, 0.05 * 0.625, 1e-12);
    // 0.02 × 0.25 + 0.05 × 0.625 = 0.005 + 0.03125 = 0.03625 Wh.
    EXPECT_NEAR(withGpu[0].energyWh, 0.02 * 0.25 + 0.05 * 0.625, 1e-12);
}

TEST(AggregationBaseMetrics, LivePIDsComeFromTheNewestWindowWithTheKey) {
    std::vector<EnergyWindow> ws{window(1), window(2), window(3)};
    ws[0].processEnergyList = {process("com.example.editor", 11, 0.1), process("/usr/bin/tool", 40, 0.1)};
    ws[1].processEnergyList = {process("/usr/bin/tool", 41, 0.1)};
    ws[2].processEnergyList = {process("com.example.editor", 31, 0.1), process("com.example.editor", 32, 0.1)};
    // Each with the start time it was sampled with.
    for (auto& w : ws)
        for (auto& p : w.processEnergyList) p.startTicks = p.pid * 100;
    // The editor's newest window is the third, with pids 31 and 32, so pid 11 drops out. The
    // tool's newest is the second, giving 41 rather than 40. Each entry keeps the startTicks it
    // was sampled with.
    const auto pids = T::livePIDs(ws);
    EXPECT_EQ(pids.at("com.example.editor"), (std::vector<ProcessIdentity>{{31, 3100}, {32, 3200}}));
    EXPECT_EQ(pids.at("/usr/bin/tool"), (std::vector<ProcessIdentity>{{41, 4100}}));
}

TEST(AggregationBaseMetrics, FirstIndexWithin) {
    const auto at = [](double secondsBeforeNewest) {
        EnergyWindow w = window(0);
        w.timestamp = origin.addingSeconds(-secondsBeforeNewest);
        return w;
    };
    struct Case {
        std::vector<double> ago;
        double within;
        std::size_t expected;
    };
    // firstIndex gives the index just after the last window lying more than within seconds before
    // the newest. Exactly 360 s counts and 361 s does not. {100, 1000, 0} gives 2 because the 1000
    // s window sits at index 1, and one window or none gives 0.
    for (const auto& c : {Case{{400, 100, 10, 0}, 360, 1}, Case{{360, 100, 0}, 360, 0},
                          Case{{361, 360, 0}, 360, 1}, Case{{100, 1000, 0}, 360, 2}, Case{{0}, 360, 0},
                          Case{{}, 360, 0}}) {
        std::vector<EnergyWindow> ws;
        for (double a : c.ago) ws.push_back(at(a));
        EXPECT_EQ(T::firstIndex(c.within, ws), c.expected) << ws.size() << " windows";
    }
}

TEST(AggregationBaseMetrics, SmoothedRemainingEnergy) {
    const auto remaining = [](std::vector<double> values) {
        std::vector<EnergyWindow> ws;
        for (std::size_t i = 0; i < values.size(); ++i) {
            ws.push_back(window(static_cast<int>(i)));
            ws.back().lastRemainingWh = values[i];
        }
        return T::smoothedRemainingWh(ws);
    };
    struct Case {
        std::vector<double> values;
        std::optional<double> expected;
    };
    for (const auto& c : {
             Case{{0, 0, 40, 0, 39}, 39},                   // two points: the newest
             Case{{0, 0, 0}, std::nullopt},                 // none
             Case{{99, 50, 50, 50, 50, 40}, 44},            // only the last five; fit at the newest time
             Case{{40, 30, 30, 30, 30}, 30},                // fit 28 lies below the points: limited
             Case{{30, 40, 40, 40, 40}, 40},                // fit 42 lies above: limited
             Case{{50, 48, std::nan(""), 46}, 46},          // not a number is no point
             Case{{50, std::numeric_limits<double>::infinity(), 48, 47}, 47},
         }) {
        // Zero and non-finite values are not points, and two points give the newest. Otherwise a
        // least-squares line over the last five points is read at the newest time and held within
        // the points' range. 50,50,50,50,40 has mean 48 and slope −2, giving 44, while
        // 40,30,30,30,30 fits to 28, which is raised to 30.
        const auto r = remaining(c.values);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.values.size();
        if (r) {
            EXPECT_NEAR(*r, *c.expected, 1e-9) << c.values.size();
        }
    }

    // Three points at one instant: no slope, the newest value.
    std::vector<EnergyWindow> same{window(1), window(1), window(1)};
    same[0].lastRemainingWh = 50;
    same[1].lastRemainingWh = 49;
    same[2].lastRemainingWh = 45;
    EXPECT_EQ(T::smoothedRemainingWh(same), 45);
}

TEST(AggregationBaseMetrics, SavingsTrustedByTheHorizonWindows) {
    struct Case {
        std::vector<std::pair<std::int64_t, double>> confidenceAndRail; // per horizon window
        bool expected;
    };
    // Each horizon window gets 10 activity ticks and share × 10 rail ticks. A window fails with
    // confidence 0 or a 0.6 rail share, while 0.5 passes. The cases expect trust from one good
    // window of one and two of three, but not from one of two.
    for (const auto& c : {Case{{{1, 0}}, true}, Case{{{1, 0}, {0, 0}}, false}, Case{{{1, 0}, {1, 0.6}}, false},
                          Case{{{1, 0.5}, {1, 0.2}, {0, 0}}, true}, Case{{{0, 0}}, false}}) {
        // An old trusted window before the horizon does not count.
        std::vector<EnergyWindow> ws{window(-20)};
        for (std::size_t i = 0; i < c.confidenceAndRail.size(); ++i) {
            EnergyWindow w = window(static_cast<int>(i));
            w.baselineConfidence = c.confidenceAndRail[i].first;
            w.activityTickCount = 10;
            w.railTickCount = static_cast<std::int32_t>(std::lround(c.confidenceAndRail[i].second * 10));
            ws.push_back(w);
        }
        // window(-20) lies outside the horizon, so the horizon starts at index 1.
        const auto b = T::baseMetrics(ws, 1);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->predictionStart, 1u);
        EXPECT_EQ(b->savingsTrusted, c.expected) << c.confidenceAndRail.size();
    }
}

TEST(AggregationBaseMetrics, RecentCountAndHorizonDraw) {
    // The newest window lies far after all others: one recent window, never 0.
    std::vector<EnergyWindow> ws{window(0, 10), window(1, 10), window(20, 4)};
    auto b = T::baseMetrics(ws);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->recentWindowCount, 1u);
    EXPECT_EQ(b->predictionStart, 2u);
    // The newest window alone forms the horizon, so its 4 W is the prediction draw. avgW averages
    // all three: (10 + 10 + 4) / 3 = 8. Three 90 s windows make 4.5 minutes.
    EXPECT_DOUBLE_EQ(b->predictionSystemW, 4);
    EXPECT_DOUBLE_EQ(b->avgW, 8);
    EXPECT_DOUBLE_EQ(b->periodMinutes, 4.5);

    // Ten windows 90 s apart: seven lie within 600 s of the newest, five within 360 s.
    ws.clear();
    for (int i = 0; i < 10; ++i) ws.push_back(window(i, i < 5 ? 6 : 12));
    b = T::baseMetrics(ws);
    ASSERT_TRUE(b);
    // Window 9 is newest at 810 s. Windows 3 to 9 lie within 600 s and 5 to 9 within 360 s, all at
    // 12 W.
    EXPECT_EQ(b->recentWindowCount, 7u);
    EXPECT_EQ(b->predictionStart, 5u);
    EXPECT_DOUBLE_EQ(b->predictionSystemW, 12);
}

TEST(AggregationBaseMetrics, EnergyOfThePartsNoProcessOwns) {
    // Pool 0.125 Wh per window; chip energy 0.25 Wh, so every part counts at half its counter.
    EnergyWindow w = window(1);
    w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.1;
    w.unattributedManagedEnergyWh = 0.06;
    w.gpuManagedEnergyWh = 0.04;
    w.aneManagedEnergyWh = 0.02;
    w.cpuUnattributedManagedEnergyWh = 0.05;
    w.blockEnergyWh = {{"camera", 0.04}, {"video", 0}, {"memory", 0.3}};
    w.processEnergyList = {process("com.example.editor", 1, 0.2, 0.01)};
    const std::vector<EnergyWindow> ws{w, w};
    const auto b = T::baseMetrics(ws);
    ASSERT_TRUE(b);
    // Per window, ANE 0.02 Wh at half counts 0.01. Unowned GPU is 0.04 less the process's 0.01,
    // halved to 0.015. CPU unattributed 0.05 halves to 0.025.
    EXPECT_NEAR(b->aneWh, 2 * 0.01, 1e-12);
    EXPECT_NEAR(b->unownedGpuWh, 2 * 0.015, 1e-12);
    EXPECT_NEAR(b->unattributedWh, 2 * 0.025, 1e-12); // ane + unowned GPU
    EXPECT_NEAR(b->cpuUnattributedWh, 2 * 0.025, 1e-12);
    ASSERT_EQ(b->blockWh.size(), 1u); // video had no energy, memory is not pooled
    // The camera's 0.04 Wh halves to 0.02 per window.
    EXPECT_NEAR(b->blockWh.at("camera"), 2 * 0.02, 1e-12);
    const double processWh = 2 * (0.2 * 0.5 * 0.4 + 0.01 * 0.5);
    EXPECT_NEAR(b->appPoolWh, processWh, 1e-12);
    // The hardware rest is the 0.5 Wh total minus the process pool, the unattributed and
    // CPU-unattributed parts and the camera block, each summed over both windows.
    EXPECT_NEAR(b->hardwareWh, 0.5 - processWh - 0.05 - 0.05 - 0.04, 1e-12);

    // Processes that claim more than the machine used leave a hardware rest of 0, not less.
    EnergyWindow greedy = window(1);
    greedy.baselineWattsMean = 0.1;
    greedy.processEnergyList = {process("com.example.editor", 1, 1.0)};
    const auto g = T::baseMetrics({greedy, greedy});
    ASSERT_TRUE(g);
    // A 1 Wh process per window claims more than the 0.5 Wh system total, and the rest is held at
    // 0 instead of going negative.
    EXPECT_GT(g->appPoolWh, g->totalSysWh);
    EXPECT_EQ(g->hardwareWh, 0);
}

TEST(AggregationBaseMetrics, SystemProcessesStayOutOfTheApplicationPool) {
    std::vector<EnergyWindow> ws{window(1), window(2)};
    ws[0].processEnergyList = {process("com.example.editor", 1, 0.1), process("/usr/sbin/daemon", 2, 0.1, 0, true)};
    const auto b = T::baseMetrics(ws);
    ASSERT_TRUE(b);
    // Only the editor's pooled 0.1 × 0.5 enters the app pool. The hardware rest still falls by 0.1
    // Wh, so the daemon's energy leaves it too.
    EXPECT_DOUBLE_EQ(b->appPoolWh, 0.05);
    EXPECT_DOUBLE_EQ(b->hardwareWh, 0.5 - 0.1);
}

TEST(AggregationBaseMetrics, PromisedBatteryTime) {
    std::vector<EnergyWindow> ws{window(1), window(2)};
    ws[1].lastRemainingWh = 30;
    struct Case {
        std::optional<double> promise;
        double remaining;
        std::optional<double> expected;
    };
    // A positive promise is returned unchanged. Otherwise the time is remaining energy over the 10
    // W average, 30 Wh / 10 W = 3 h = 180 min, and with 0 Wh remaining there is none.
    for (const auto& c : {Case{300, 30, 300}, Case{0, 30, 180}, Case{std::nullopt, 30, 180},
                          Case{std::nullopt, 0, std::nullopt}, Case{-5, 0, std::nullopt}}) {
        ws[1].lastRemainingWh = c.remaining;
        const auto b = T::baseMetrics(ws, 2, c.promise);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->promiseTTEMinutes(), c.expected) << c.remaining;
    }
}
