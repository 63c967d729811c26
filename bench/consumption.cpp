/*
 * Benchmarks the consumption list on synthetic windows of 300 processes in 20 applications. It
 * times building the model, the aggregation under it alone, and the main thread's comparison and
 * reads of a built model. Setup wires one builder to an aggregation service, a live battery, a
 * floor store, fixture application scopes and a probe, all members of the same object. The fixture
 * applications registered in Setup carry the same pids, identifiers and desktop entries as the
 * main processes in the windows.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Preferences.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"

using namespace vantorel;

namespace {

constexpr int applications = 20;
constexpr int processesPerWindow = 300;

// 300 processes of 20 applications: a main process with the application's
// identifier and helpers that name it as their owner, all launched from the
// application's desktop entry.
ProcessEnergy process(int k, int window) {
    // a picks the application, and the first 20 values of k are the mains. For k = 47: a = 7, pid
    // 2047, parent 2007 (application 7's main), path /opt/application7/bin/helper-47.
    const int a = k % applications;
    const std::string id = "org.example.Application" + std::to_string(a);
    ProcessEnergy p;
    p.pid = 2'000 + k;
    p.ppid = k < applications ? 1 : 2'000 + a;
    const std::string name = k < applications ? "main" : "helper-" + std::to_string(k);
    p.path = "/opt/application" + std::to_string(a) + "/bin/" + name;
    p.ownerPath = "/usr/share/applications/" + id + ".desktop";
    if (k < applications)
        p.bundleID = id;
    else
        p.ownerBundleID = id;
    // Stays between 2e-6 and 1.94e-4 Wh; mixing k with the window makes each process vary from
    // window to window.
    p.energyWh = (1 + (k * 7 + window * 13) % 97) * 2e-6;
    // Mains 0, 4, 8, 12 and 16 carry GPU energy.
    p.gpuWh = k < applications && k % 4 == 0 ? 3e-5 : 0;
    return p;
}

// Back-to-back 90 s windows ending now, the newest last.
std::vector<EnergyWindow> windows(int count) {
    const Instant end = Instant::fromSeconds(1'714'564'800);
    std::vector<EnergyWindow> out;
    for (int i = 0; i < count; ++i) {
        EnergyWindow w;
        // Window i starts 90 (count - i) s before end, so the last one ends at end. Twenty windows
        // span 30 minutes and 160 span four hours.
        w.timestamp = end.addingSeconds(-90.0 * (count - i));
        w.id = w.timestamp.identifier();
        w.durationSeconds = 90;
        w.avgWatts = 9 + (i % 10) * 0.3;
        w.totalEnergyWh = w.avgWatts * 90 / 3600;
        w.baselineWattsMean = 5.5;
        w.baselineConfidence = 1;
        w.isMeasurementValid = w.isCompleted = w.managedMeasured = true;
        w.cpuManagedEnergyWh = 0.06;
        w.unattributedManagedEnergyWh = 0.02;
        w.gpuManagedEnergyWh = 0.015;
        w.aneManagedEnergyWh = 0.005;
        w.cpuUnattributedManagedEnergyWh = 0.01;
        w.blockEnergyWh = {{"video", 0.002}, {"display", 0.05}};
        w.lastRemainingWh = 50 - i * 0.02;
        for (int k = 0; k < processesPerWindow; ++k) w.processEnergyList.push_back(process(k, i));
        out.push_back(std::move(w));
    }
    return out;
}

// Members are initialised in declaration order. So prefs, aggregation, battery, floors, session
// and probe all exist before builder takes references and pointers to them; putting builder
// earlier would hand it unbuilt objects.
struct Setup {
    MemoryPreferences prefs;
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    LiveBatteryService battery;
    FloorRegressionStore floors{prefs};
    FixtureApplicationScopes session;
    FixtureProcessProbe probe;
    ConsumptionModelBuilder builder{{
        .aggregation = aggregation,
        .liveBattery = battery,
        .hiddenApps = HiddenAppsStore(prefs),
        .floorRegression = &floors,
        .displayState = [] { return DisplayState{.backlightMicroAmps = 50, .backlightMaxMicroAmps = 100}; },
        .applications = &session,
        .probe = &probe,
        .ownBundleID = "org.example.Vantorel",
    }};

    Setup() {
        // Registers each application under its main's pid, 2000 + a, and under the desktop entry
        // its processes name as owner.
        for (int a = 0; a < applications; ++a)
            session.applications.push_back({2'000 + a, "org.example.Application" + std::to_string(a),
                                            "/usr/share/applications/org.example.Application" +
                                                std::to_string(a) + ".desktop"});
        LiveBattery live;
        // 240 minutes left, the same figure BM_HistoricalImpactAlone passes straight to the
        // aggregation.
        live.snapshot.timeRemainingMin = 240;
        battery.update(live);
    }
};

} // namespace

// The queue's part of a popover refresh: the list from 30 minutes (20
// windows) or from four hours (160 windows) of stored windows.
static void BM_ConsumptionModel(benchmark::State& state) {
    Setup setup;
    const auto ws = windows(static_cast<int>(state.range(0)));
    std::size_t groups = 0;
    for (auto _ : state) {
        auto model = setup.builder.makeConsumptionModel(ws, 2);
        // The group count from the last iteration is kept for the counter.
        groups = model.groupList().size();
        benchmark::DoNotOptimize(model);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_ConsumptionModel)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);

// The aggregation alone, to tell the builder's own share of the time.
static void BM_HistoricalImpactAlone(benchmark::State& state) {
    Setup setup;
    const auto ws = windows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // No first argument, the same 2 as the builder's call, and the live battery's 240 minutes
        // passed directly.
        auto rows = setup.aggregation.historicalGroupImpact(ws, std::nullopt, 2, 240.0);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_HistoricalImpactAlone)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);

// The main thread's part: comparing with the published list, then what the
// popover reads of it and the promises handed on.
static void BM_ConsumptionPublishAndRead(benchmark::State& state) {
    Setup setup;
    const auto ws = windows(160);
    // The published model and its changed copy are made before the loop, so only the comparison
    // and the reads are timed.
    const auto published = setup.builder.makeConsumptionModel(ws, 2);
    auto next = published;
    next.coveredMinutes += 1.5; // a real change: equal lists are cheaper
    const std::string_view own = "org.example.Vantorel";
    for (auto _ : state) {
        benchmark::DoNotOptimize(next == published);
        auto apps = next.appGroups();
        auto win = next.biggestWin(own);
        // Promise snapshots are taken at instant zero, with the program's own identifier passed as
        // in biggestWin.
        auto promises = ConsumptionViewModel::promiseSnapshots(next.groupList(), Instant::fromSeconds(0), own);
        benchmark::DoNotOptimize(apps);
        benchmark::DoNotOptimize(win);
        benchmark::DoNotOptimize(promises);
        benchmark::DoNotOptimize(next.poolWatts() + next.baselineFraction() + next.machineWatts());
    }
}
BENCHMARK(BM_ConsumptionPublishAndRead)->Unit(benchmark::kMicrosecond);
