/*
 * Times the session summary builder over ten hours of stored energy windows. Those windows are
 * built once, before timing, by driving the real projection service with synthetic process
 * snapshots. processes() feeds tenHourSession(), which collects the completed windows.
 * aggregation() hands both benchmarks one shared aggregation service. The first benchmark times
 * only SessionSummaryBuilder::summaries. The second also times copying the windows and passing
 * them, with an open window in front, through PipelineService::windowsForSummaries, as a rebuild
 * does.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/EnergyProjectionService.h"
#include "core/pipeline/PipelineService.h"
#include "core/pipeline/SessionSummaryBuilder.h"
#include "../tests/core/pipeline/PipelineFakes.h"

using namespace vantorel;

namespace {

constexpr int kProcesses = 100;
constexpr double kSampleSeconds = 9;

// About 100 processes: applications with helpers, command-line tools and
// system daemons, each drawing a little differently from sample to sample.
std::vector<ProcessUsageSnapshot> processes(int sample) {
    std::vector<ProcessUsageSnapshot> out;
    for (int i = 0; i < kProcesses; ++i) {
        ProcessUsageSnapshot p;
        p.pid = 1000 + i;
        // Every fourth process is a group leader parented to pid 1; the others point at their
        // leader, e.g. i = 6 gives ppid 1000 + 4 = 1004, the pid of i = 4.
        p.ppid = i % 4 == 0 ? 1 : 1000 + (i / 4) * 4;
        if (i % 4 == 0) p.bundleID = "org.example.app" + std::to_string(i / 4);
        // A multiple of both 4 and 7, such as 0 or 28, is a leader with a bundle ID and also a
        // system daemon without an ownerPath.
        if (i % 7 == 0) {
            p.path = "/usr/lib/systemd/daemon" + std::to_string(i);
            p.isSystem = true;
        } else {
            p.path = "/opt/example/app" + std::to_string(i / 4) + "/bin/helper" + std::to_string(i % 4);
            p.ownerPath = "/usr/share/applications/app" + std::to_string(i / 4) + ".desktop";
        }
        // The factor runs from 1 to 23 and shifts with the sample, so each process draws between 2
        // and 46 million nJ; e.g. i = 3 at sample 0 gives 21 % 23 + 1 = 22, or 44,000,000 nJ.
        p.energyNJ = 2'000'000ull * (1 + (i * 7 + sample) % 23);
        // Every fifth process reports 3 ms of GPU time; the rest report none.
        p.gpuTimeNS = i % 5 == 0 ? 3'000'000ull : 0;
        out.push_back(std::move(p));
    }
    return out;
}

// A ten-hour session on battery as the loop stores it: 400 completed windows
// of the real accounting, one sample every 9 s.
std::vector<EnergyWindow> tenHourSession() {
    const EnergyProjectionService projection;
    EnergyProjectionEnvironment env;
    env.floor = {6.0, FloorEstimator::Source::anchor, FloorEstimator::Confidence::normal};
    env.display.isDisplayOn = true;
    env.coalitionMeasured = true;
    const Instant start = *Instant::parseIdentifier("2024-05-01T08:00:00Z");
    std::vector<EnergyWindow> windows;
    std::optional<EnergyWindow> open;
    // The charge falls by 12 × 9 / 3600 = 0.03 Wh per sample.
    double wh = 60;
    // The loop counts samples in n but stops on completed windows, so it runs for as many samples
    // as the projection needs to close 400 windows.
    for (int n = 0; windows.size() < 400; ++n) {
        wh -= 12 * kSampleSeconds / 3600;
        BatterySnapshot battery = fakes::discharging(12, wh, wh / 0.6);
        const auto procs = processes(n);
        // Reset on every sample, then set to the summed energy of that sample's processes.
        env.activityNJ = 0;
        for (const auto& p : procs) env.activityNJ += p.energyNJ;
        // Each sample is stamped 9 s after the previous one, counted from the fixed start.
        auto result = projection.calculate(start.addingSeconds(kSampleSeconds * n), kSampleSeconds, battery, procs,
                                           open, env);
        // A sample the projection rejects adds no window and leaves the previous open window in
        // place.
        if (!result) continue;
        if (result->completedWindow) windows.push_back(*result->completedWindow);
        // The still-open window is carried into the next call, which is how windows fill up and
        // complete.
        open = result->currentWindow;
    }
    return windows;
}

// A function-local static, built on first use and shared by both benchmarks; its predicate returns
// true for any lists it is given.
const EnergyAggregationService& aggregation() {
    static const EnergyAggregationService service{
        std::make_shared<EnergyImpactGroupingService>(),
        [](const std::vector<std::string>&, const std::vector<std::int32_t>&) { return true; }};
    return service;
}

} // namespace

// The builder alone over the session's windows, with the real aggregation.
static void BM_SummariseTenHourSession(benchmark::State& state) {
    // Built outside the timed loop, so only the builder is measured.
    const auto windows = tenHourSession();
    const Instant now = windows.back().timestamp.addingSeconds(120);
    std::vector<SessionSummary> summaries;
    for (auto _ : state) {
        // No open window is passed here, so the summaries rest on the completed windows alone.
        summaries = SessionSummaryBuilder::summaries(windows, std::nullopt, aggregation(), now, "24.04");
        // Keeps the compiler from dropping the unused result.
        benchmark::DoNotOptimize(summaries);
    }
    // The label uses the last iteration's summaries and an integer average of processes per
    // window.
    std::size_t processes = 0;
    for (const auto& w : windows) processes += w.processEnergyList.size();
    state.SetLabel("windows: " + std::to_string(windows.size()) + ", processes per window: " +
                   std::to_string(processes / windows.size()) + ", sessions: " + std::to_string(summaries.size()) +
                   ", measured h: " + std::to_string(summaries.empty() ? 0 : summaries[0].measuredSeconds / 3600) +
                   ", top apps: " + std::to_string(summaries.empty() ? 0 : summaries[0].topApps.size()));
}
BENCHMARK(BM_SummariseTenHourSession)->Unit(benchmark::kMillisecond);

// What the loop does for one rebuild past the store: a copy of the windows
// as read from the cache, the open window in front, then the builder.
static void BM_RebuildTenHourSession(benchmark::State& state) {
    const auto windows = tenHourSession();
    // The open window is a copy of the last completed one, moved 90 s later and given the
    // identifier of its new timestamp so it counts as a distinct window.
    std::optional<EnergyWindow> open = windows.back();
    open->timestamp = open->timestamp.addingSeconds(90);
    open->id = open->timestamp.identifier();
    const Instant now = open->timestamp.addingSeconds(30);
    for (auto _ : state) {
        // The copy sits inside the timed loop because windowsForSummaries takes the vector by
        // move, so each iteration needs a fresh one, as a read from the cache would give.
        auto completed = windows;
        const auto handed = PipelineService::windowsForSummaries(std::move(completed), open);
        auto summaries =
            SessionSummaryBuilder::summaries(handed, std::nullopt, aggregation(), now, PipelineService::osVersion());
        benchmark::DoNotOptimize(summaries);
    }
}
BENCHMARK(BM_RebuildTenHourSession)->Unit(benchmark::kMillisecond);
