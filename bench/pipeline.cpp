#include <benchmark/benchmark.h>

#include <vector>

#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/EnergyProjectionService.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureCoalitionSource.h"
#include "core/platform/fixture/FixtureGPUUsageSource.h"
#include "core/platform/fixture/FixtureProcessTable.h"
#include "core/sensors/SystemUsageProvider.h"
#include "../tests/core/pipeline/PipelineFakes.h"

using namespace vantorel;

namespace {

std::vector<ProcessUsageSnapshot> processes(int n) {
    std::vector<ProcessUsageSnapshot> out;
    for (int i = 0; i < n; ++i) {
        ProcessUsageSnapshot p;
        p.pid = 1000 + i;
        p.ppid = 1;
        if (i % 3 == 0) p.bundleID = "org.example.app" + std::to_string(i);
        p.path = "/usr/lib/example/bin" + std::to_string(i);
        p.energyNJ = 1'000'000ull * (1 + i % 17);
        p.gpuTimeNS = i % 5 == 0 ? 2'000'000ull : 0;
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

// One full sample's accounting into an open window that already holds the
// same processes (the steady state on battery).
static void BM_AccountOneSample(benchmark::State& state) {
    const EnergyProjectionService service;
    const auto procs = processes(static_cast<int>(state.range(0)));
    const Instant t = *Instant::parseIdentifier("2024-05-01T12:00:10Z");
    BatterySnapshot b = fakes::discharging(12);
    EnergyProjectionEnvironment env;
    env.floor = {6.0, FloorEstimator::Source::anchor, FloorEstimator::Confidence::normal};
    env.display.isDisplayOn = true;
    auto open = service.calculate(t, 9, b, procs, std::nullopt, env)->currentWindow;
    for (auto _ : state) {
        auto r = service.calculate(t.addingSeconds(9), 9, b, procs, open, env);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel("processes: " + std::to_string(state.range(0)));
}
BENCHMARK(BM_AccountOneSample)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One tick that takes no sample: read, gate, smooth, publish, housekeeping
// check, policy says not yet.
static void BM_TickWithoutSample(benchmark::State& state) {
    fakes::Machine machine;
    machine.battery.next = fakes::discharging(12);
    auto pipeline = machine.makePipeline();
    pipeline->start();
    machine.drain();
    machine.scheduler.advance(durationFromSeconds(1)); // just collected: the next ticks are not due
    for (auto _ : state) {
        pipeline->noteDidWake();
        machine.drainLoop();
    }
    if (machine.usage.fetches > 1) state.SkipWithError("a sample was taken");
}
BENCHMARK(BM_TickWithoutSample)->Unit(benchmark::kMicrosecond);

namespace {

// Says a sample is due on every tick, so each tick is one full collection.
struct EveryTick final : SamplingPolicyProtocol {
    bool shouldCollect(Duration, std::optional<double>) const override { return true; }
    void markCollected(Duration) override {}
    void reset() override {}
};

// A fixture process table of n processes, a third of them in application
// scopes, every one of them busy in every interval.
struct BusyTable {
    FixtureProcessTable table;
    FixtureApplicationScopes scopes;
    FixtureCoalitionSource coalitions;
    FixtureGPUUsageSource gpu;
    SystemUsageProvider usage{{table, scopes, coalitions, gpu, nullptr, {1000}}};

    BusyTable(int n, Instant now) {
        coalitions.present = false;
        gpu.accelerator = false;
        for (int i = 0; i < n; ++i) {
            const std::int32_t pid = 1000 + i;
            const std::int32_t ppid = i % 3 == 0 ? 1 : 1000 + (i / 3) * 3;
            table.processes[pid] = {{1'000'000ull * i, static_cast<std::uint64_t>(pid), ppid},
                                    "/usr/lib/example/bin" + std::to_string(i),
                                    ProcessInfo{ppid, 1000, now.addingSeconds(-3600)}};
            if (i % 3 == 0)
                scopes.applications.push_back(
                    {pid, "org.example.app" + std::to_string(i),
                     "/usr/share/applications/org.example.app" + std::to_string(i) + ".desktop"});
        }
    }
    void run(double seconds) {
        int i = 0;
        for (auto& [pid, p] : table.processes) p.counters.cpuTimeNS += static_cast<std::uint64_t>((1 + i++ % 7) * seconds * 1e6);
    }
};

} // namespace

// One full collection on battery: the process sample, the live shares, the
// floor, the accounting into the open window and, every third tick, the
// open window's write (to the memory double: the store's own cost is in
// bench_store).
static void BM_CollectOnBattery(benchmark::State& state) {
    fakes::Machine machine;
    BusyTable busy(static_cast<int>(state.range(0)), machine.clock.now());
    EveryTick policy;
    machine.samplingPolicy = &policy;
    const EnergyAggregationService aggregation(std::make_shared<EnergyImpactGroupingService>(),
                                               [](const auto&, const auto&) { return true; });
    machine.aggregationService = &aggregation;
    machine.usageProvider = &busy.usage;
    machine.battery.script = [](Instant) { return fakes::discharging(14); };
    auto pipeline = machine.makePipeline();
    pipeline->start();
    busy.run(10);
    machine.run(10);
    for (auto _ : state) {
        busy.run(10);
        machine.run(10);
    }
    if (!pipeline->currentWindow()) state.SkipWithError("nothing was accounted");
    state.SetLabel("processes: " + std::to_string(state.range(0)));
}
BENCHMARK(BM_CollectOnBattery)->Arg(300)->Unit(benchmark::kMicrosecond);
