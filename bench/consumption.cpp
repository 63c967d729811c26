#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Preferences.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"

using namespace vantorel;

namespace {

constexpr int applications = 20;
constexpr int processesPerWindow = 300;

// 300 processes of 20 applications: each a main process with a bundle
// identifier and helpers found by their owner's path.
ProcessEnergy process(int k, int window) {
    const int a = k % applications;
    ProcessEnergy p;
    p.pid = 2'000 + k;
    p.ppid = k < applications ? 1 : 2'000 + a;
    p.path = "/opt/application" + std::to_string(a) + "/bin/" + (k < applications ? "main" : "helper-" + std::to_string(k));
    if (k < applications)
        p.bundleID = "org.example.Application" + std::to_string(a);
    else
        p.ownerPath = "/opt/application" + std::to_string(a);
    p.energyWh = (1 + (k * 7 + window * 13) % 97) * 2e-6;
    p.gpuWh = k < applications && k % 4 == 0 ? 3e-5 : 0;
    return p;
}

// Back-to-back 90 s windows ending now, the newest last.
std::vector<EnergyWindow> windows(int count) {
    const Instant end = Instant::fromSeconds(1'714'564'800);
    std::vector<EnergyWindow> out;
    for (int i = 0; i < count; ++i) {
        EnergyWindow w;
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

struct Setup {
    MemoryPreferences prefs;
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    LiveBatteryService battery;
    FloorRegressionStore floors{prefs};
    ConsumptionModelBuilder builder{{
        .aggregation = aggregation,
        .liveBattery = battery,
        .hiddenApps = HiddenAppsStore(prefs),
        .floorRegression = &floors,
        .displayState = [] { return DisplayState{.backlightMicroAmps = 50, .backlightMaxMicroAmps = 100}; },
        .isRunning = [](const std::vector<std::string>&, const std::vector<std::int32_t>&) { return true; },
        .ownBundleID = "org.example.Vantorel",
    }};

    Setup() {
        LiveBattery live;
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
        groups = model.groupList().size();
        benchmark::DoNotOptimize(model);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_ConsumptionModel)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);

// The main thread's part: comparing with the published list, then what the
// popover reads of it and the promises handed on.
static void BM_ConsumptionPublishAndRead(benchmark::State& state) {
    Setup setup;
    const auto ws = windows(160);
    const auto published = setup.builder.makeConsumptionModel(ws, 2);
    auto next = published;
    next.coveredMinutes += 1.5; // a real change: equal lists are cheaper
    const std::string_view own = "org.example.Vantorel";
    for (auto _ : state) {
        benchmark::DoNotOptimize(next == published);
        auto apps = next.appGroups();
        auto win = next.biggestWin(own);
        auto promises = ConsumptionViewModel::promiseSnapshots(next.groupList(), Instant::fromSeconds(0), own);
        benchmark::DoNotOptimize(apps);
        benchmark::DoNotOptimize(win);
        benchmark::DoNotOptimize(promises);
        benchmark::DoNotOptimize(next.poolWatts() + next.baselineFraction() + next.machineWatts());
    }
}
BENCHMARK(BM_ConsumptionPublishAndRead)->Unit(benchmark::kMicrosecond);
