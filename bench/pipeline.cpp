#include <benchmark/benchmark.h>

#include <vector>

#include "core/pipeline/EnergyProjectionService.h"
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
