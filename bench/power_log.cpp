/*
 * Times PowerLogParser::episodes over a synthetic log of 100,000 lines that is built once, before
 * the timed loop, and reports the episode and line counts as counters.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/sensors/PowerLogParser.h"

using namespace vantorel;

namespace {
// A log of n lines cycling through sleep, request, dark-wake and wake rows,
// with some noise rows the parser must skip.
std::string makeLog(int n) {
    std::string text;
    // About 130 bytes are reserved per line, so appending rarely reallocates.
    text.reserve(static_cast<std::size_t>(n) * 130);
    char buf[512];
    for (int i = 0; i < n; ++i) {
        // Day advances every 2000 lines, hour every 80 and minute every 2: i = 4081 gives day 3,
        // hour 3, minute 0, second 1.
        const int day = 1 + (i / 2000) % 28, hour = (i / 80) % 24, minute = (i / 2) % 60, second = i % 60;
        const char* row = nullptr;
        // Every fifth line is a noise row (i % 5 == 4).
        switch (i % 5) {
        case 0: row = "Sleep               \tEntering Sleep state due to 'Idle Sleep': Using BATT (Charge:%d%%) %d secs"; break;
        case 1: row = "Wake Requests       \t[*process=backupd request=Maintenance deltaSecs=%d wakeAt=2025-03-01 00:00:00] [process=mds request=SleepService deltaSecs=%d wakeAt=2025-03-01 00:10:00 info=\"com.apple.dasd:0:com.example.sync\"]"; break;
        case 2: row = "DarkWake            \tDarkWake from Deep Idle [CDNP] : due to rtc/Maintenance Using BATT (Charge:%d%%) %d secs"; break;
        case 3: row = "Wake                \tWake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using AC (Charge:%d%%) %d secs"; break;
        default: row = "Assertions          \tPID %d(WindowServer) Released PreventUserIdleDisplaySleep %d"; break;
        }
        // The timestamp prefix is written first; the row is then formatted after it, into the
        // remaining space.
        int len = std::snprintf(buf, sizeof buf, "2025-03-%02d %02d:%02d:%02d +0100 ", day, hour, minute, second);
        // Each template's two integer placeholders are filled with i % 100 and i % 3600.
        len += std::snprintf(buf + len, sizeof buf - static_cast<std::size_t>(len), row, i % 100, i % 3600);
        text.append(buf, static_cast<std::size_t>(len));
        text.push_back('\n');
    }
    return text;
}
} // namespace

static void BM_ParsePowerLog(benchmark::State& state) {
    const auto text = makeLog(static_cast<int>(state.range(0)));
    std::size_t episodes = 0;
    for (auto _ : state) {
        // The whole log is parsed again on every iteration.
        auto result = PowerLogParser::episodes(text);
        episodes = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["episodes"] = static_cast<double>(episodes);
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParsePowerLog)->Arg(100000)->Unit(benchmark::kMillisecond);
