/*
 * Benchmarks the aggregation service on synthetic energy data: two days of stored windows feed the
 * historical group impact and the horizon, and one mains sample of 300 process snapshots feeds the
 * breakdown. Each benchmark builds its data and service once, before the timed loop, so only the
 * service calls are measured. The window builder and the snapshot builder both use the executable
 * generator, so their paths, owners and parents match.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"

using namespace vantorel;

namespace {

// One of ~260 executables a desktop session runs: applications with bundle
// identifiers and helpers, session services and system daemons by path.
ProcessEnergy executable(int k, std::int32_t pid) {
    // k picks the kind of executable. Below 40 it is an application with an identifier; 40 to 119
    // a helper owned by application k % 40; 120 to 179 a session service; from 180 a system
    // daemon. For k = 47 it is renderer-helper-47 under application7, with parent 1207.
    ProcessEnergy p;
    p.pid = pid;
    p.ppid = k % 7 == 0 ? 1 : 1200 + k % 40;
    if (k < 40) {
        p.bundleID = "org.example.Application" + std::to_string(k);
        p.path = "/usr/lib/application" + std::to_string(k) + "/bin/application" + std::to_string(k);
    } else if (k < 120) {
        p.path = "/opt/application" + std::to_string(k % 40) + "/lib/helpers/renderer-helper-" + std::to_string(k);
        p.ownerPath = "/usr/lib/application" + std::to_string(k % 40);
    } else if (k < 180) {
        p.path = "/usr/libexec/session/user-service-" + std::to_string(k);
    } else {
        p.path = "/usr/lib/systemd/system-daemon-" + std::to_string(k);
        p.isSystem = true;
    }
    return p;
}

// 48 h of 90 s windows with chip counters: 1,920 windows of ~150 processes
// each, drawn from ~260 executables with some coming and going.
std::vector<EnergyWindow> twoDays() {
    const Instant start = Instant::fromSeconds(1'714'564'800);
    std::vector<EnergyWindow> windows;
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed. Unsigned arithmetic wraps modulo 2^32, so
    // every run produces the same windows.
    const auto next = [&seed] { return seed = seed * 1'664'525u + 1'013'904'223u; };
    for (int i = 0; i < 1'920; ++i) {
        EnergyWindow w;
        w.timestamp = start.addingSeconds(i * 90.0);
        w.id = w.timestamp.identifier();
        w.durationSeconds = 90;
        // Draws 0 to 999, giving 8.00 to 17.99 W; totalEnergyWh is that power over 90 s, which is
        // 0.25 Wh at 10 W.
        w.avgWatts = 8 + (next() % 1'000) / 100.0;
        w.totalEnergyWh = w.avgWatts * 90 / 3600;
        w.baselineWattsMean = 5.5;
        w.baselineConfidence = 1;
        w.isMeasurementValid = w.isCompleted = w.managedMeasured = true;
        w.cpuManagedEnergyWh = 0.06;
        w.unattributedManagedEnergyWh = 0.02;
        w.gpuManagedEnergyWh = 0.015;
        w.aneManagedEnergyWh = 0.005;
        w.cpuUnattributedManagedEnergyWh = 0.01;
        w.blockEnergyWh = {{"video", 0.002}, {"camera", 0.001}, {"display", 0.05}};
        // Falls by 0.02 Wh per window, from 60 to 21.62 at the last one.
        w.lastRemainingWh = 60 - i * 0.02;
        // The generator advances once per k before the k % 5 test, so only multiples of five are
        // dropped, about 40% of them; the scan stops once 150 entries are filled.
        for (int k = 0; k < 260 && w.processEnergyList.size() < 150; ++k) {
            if (next() % 100 < 40 && k % 5 == 0) continue; // some come and go
            // i / 200 changes the pid every 200 windows (five hours), so each executable shows up
            // under ten pids over the run.
            ProcessEnergy p = executable(k, 2'000 + k * 10 + i / 200);
            p.energyWh = (next() % 1'000) * 1e-7;
            // The generator is drawn only for every fourth of the first 40 applications.
            p.gpuWh = k < 40 && k % 4 == 0 ? (next() % 100) * 1e-6 : 0;
            w.processEnergyList.push_back(std::move(p));
        }
        windows.push_back(std::move(w));
    }
    return windows;
}

// The second argument answers true for any names and pids it is handed.
EnergyAggregationService makeService() {
    // The real grouping; without a bundle reader, names come from the paths.
    return EnergyAggregationService(std::make_shared<EnergyImpactGroupingService>(),
                                    [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                        return true;
                                    });
}

} // namespace

static void BM_HistoricalImpactTwoDays(benchmark::State& state) {
    const auto windows = twoDays();
    const auto service = makeService();
    for (auto _ : state) {
        auto rows = service.historicalGroupImpact(windows, std::make_pair(4.5, 8.5), 2, std::nullopt);
        benchmark::DoNotOptimize(rows);
    }
    // Reports the 1,920 windows beside the time, set once after the loop.
    state.counters["windows"] = static_cast<double>(windows.size());
}
BENCHMARK(BM_HistoricalImpactTwoDays)->Unit(benchmark::kMillisecond);

static void BM_HorizonMinutesTwoDays(benchmark::State& state) {
    const auto windows = twoDays();
    const auto service = makeService();
    for (auto _ : state) benchmark::DoNotOptimize(service.horizonMinutes(windows));
}
BENCHMARK(BM_HorizonMinutesTwoDays)->Unit(benchmark::kMicrosecond);

// One sample on mains: 300 processes into the breakdown, liveness asked per row.
static void BM_ACBreakdown300(benchmark::State& state) {
    std::vector<ProcessUsageSnapshot> processes;
    for (int k = 0; k < 300; ++k) {
        // k % 260 makes the last 40 snapshots repeat applications 0 to 39 under the new pids 3260
        // to 3299.
        const ProcessEnergy e = executable(k % 260, 3'000 + k);
        ProcessUsageSnapshot p;
        p.pid = e.pid;
        p.ppid = e.ppid;
        p.bundleID = e.bundleID;
        p.path = e.path;
        p.ownerPath = e.ownerPath;
        p.isSystem = e.isSystem;
        // Energy steps through 1 to 17 millijoules, repeating every 17 processes.
        p.energyNJ = 1'000'000ull * (1 + k % 17);
        processes.push_back(std::move(p));
    }
    const auto service = makeService();
    const ManagedPowerProvider::Sample managed{.cpuWh = 0.004, .gpuWh = 0.002, .aneWh = 0.0005};
    for (auto _ : state) {
        // The snapshots, the managed sample and the scalars are all fixed outside the loop, so
        // only the breakdown is timed; the second argument is empty.
        auto b = service.acBreakdown(processes, {}, 24, 65, 7.5, managed, 5, 60);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_ACBreakdown300)->Unit(benchmark::kMicrosecond);
