// Row and JSON encoding of one completed window with 150 processes: what the
// store pays per completed window and per cache warm-up row.
#include <benchmark/benchmark.h>

#include "core/domain/EnergyWindow.h"
#include "core/domain/RecordCodec.h"

using namespace vantorel;

namespace {
// Builds the one window that every benchmark in this file encodes. Only the 100 processes whose i
// is not a multiple of 3 get a bundle ID, drawn from 20 names by i % 20, so 50 rows carry an empty
// optional. 22 processes are system ones (0, 7, … 147), and energy grows linearly with i.
EnergyWindow window150() {
    const Instant start = Instant::fromMillis(1'740'817'890'000);
    EnergyWindow w{.id = start.identifier(), .timestamp = start, .totalEnergyWh = 0.25, .avgWatts = 10,
                   .durationSeconds = 90, .sessionStartedAt = start.addingSeconds(-3600), .isCompleted = true};
    for (int i = 0; i < 150; ++i) {
        w.processEnergyList.push_back(ProcessEnergy{.pid = 1000 + i,
                                                    .ppid = 1,
                                                    .bundleID = i % 3 ? std::optional<std::string>("org.example.app" + std::to_string(i % 20)) : std::nullopt,
                                                    .path = "/usr/lib/example/bin/helper-" + std::to_string(i),
                                                    .ownerPath = "/usr/lib/example",
                                                    .isSystem = i % 7 == 0,
                                                    .energyWh = 0.001 * i,
                                                    .gpuWh = 0.0001 * i});
    }
    w.blockEnergyWh = {{"video", 0.01}, {"display", 0.05}, {"memory", 0.02}};
    return w;
}
} // namespace

static void EncodeRow(benchmark::State& state) {
    // The window is built once, outside the loop, so only encodeRow is timed.
    const EnergyWindow w = window150();
    for (auto _ : state) benchmark::DoNotOptimize(encodeRow(w));
}
BENCHMARK(EncodeRow)->Unit(benchmark::kMicrosecond);

static void DecodeRow(benchmark::State& state) {
    // The row is encoded once before the loop, so each iteration times decoding alone.
    const StoredRow row = encodeRow(window150());
    for (auto _ : state) benchmark::DoNotOptimize(decodeRow<EnergyWindow>(row));
}
BENCHMARK(DecodeRow)->Unit(benchmark::kMicrosecond);

static void EncodeJson(benchmark::State& state) {
    const EnergyWindow w = window150();
    // Each iteration times both the building of the JSON value and its dump to text.
    for (auto _ : state) benchmark::DoNotOptimize(dumpJson(encodeJson(w)));
}
BENCHMARK(EncodeJson)->Unit(benchmark::kMicrosecond);
