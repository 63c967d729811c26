/*
 * Benchmarks the SQLite store on a real file: persisting one window, answering completed windows
 * from a warm and a cold cache, a raw row scan as the floor of decoding, and reading a year of
 * summaries. Each benchmark builds its own Store, which opens AppDatabase on a scratch file with a
 * manual clock fixed at kStart and in-memory preferences. The Store deletes that directory when it
 * is destroyed. Fixtures come from window(), which places windows 90 s apart from kStart, so each
 * slot gets its own timestamp and id. Logging is turned off before any timing.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/Statement.h"
#include "core/support/Log.h"

using namespace vantorel;

namespace {

const Instant kStart = Instant::fromMillis(1'740'816'000'000); // 2025-03-01T08:00:00Z

// The name carries the pid and the benchmark's name, so separate runs and benchmarks never share a
// file. remove_all first clears what an aborted run left behind. The result is the database file
// inside the directory; Store removes its parent.
std::filesystem::path scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("vantorel-bench-store-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "vantorel.sqlite";
}

// Slot 10 gives kStart + 900 s, and the id is derived from that timestamp. ownerPath cycles
// through 20 names, and energy is 0.0001·(i+1), so no process has zero.
EnergyWindow window(int slot, int processes, bool completed) {
    EnergyWindow w;
    w.timestamp = kStart.addingSeconds(90.0 * slot);
    w.id = w.timestamp.identifier();
    w.durationSeconds = 90;
    w.totalEnergyWh = 0.3;
    w.avgWatts = 12;
    w.isCompleted = completed;
    w.blockEnergyWh = {{"video", 0.01}, {"display", 0.05}, {"memory", 0.02}};
    w.sessionStartedAt = kStart;
    for (int i = 0; i < processes; ++i) {
        ProcessEnergy p;
        p.pid = 2000 + i;
        p.ppid = 1;
        p.path = "/usr/lib/example/bin/process-" + std::to_string(i);
        p.ownerPath = "/usr/share/applications/example-" + std::to_string(i % 20) + ".desktop";
        p.energyWh = 0.0001 * (i + 1);
        p.gpuWh = 0.00001 * i;
        w.processEnergyList.push_back(p);
    }
    return w;
}

struct Store {
    ManualClock clock{kStart};
    MemoryPreferences prefs;
    std::filesystem::path file;
    std::shared_ptr<AppDatabase> db;
    // clock, prefs and file are declared before db, so they are all set up when open() runs in the
    // body.
    explicit Store(const char* name) : file(scratch(name)) { open(); }
    // Assigning db drops the previous instance, so calling open() again yields a cold cache over
    // the same file.
    void open() { db = AppDatabase::makeShared(file, prefs, clock, {}); }
    // The database is released before its directory is deleted.
    ~Store() {
        db.reset();
        std::filesystem::remove_all(file.parent_path());
    }
};

void fillWindows(AppDatabase& db, int count, int processes) {
    for (int i = 0; i < count; ++i) (void)db.persistCompleted(window(i, processes, true));
}

} // namespace

// One completed window of 150 processes with its open successor and its
// time-to-empty sample: one transaction on the real file.
static void BM_PersistCompletedWindow150Processes(benchmark::State& state) {
    setLogLevel(spdlog::level::off);
    Store s("persist");
    int slot = 0;
    for (auto _ : state) {
        // The slot advances every iteration, so every persisted window has a new timestamp and id.
        // The open successor at slot + 1 becomes the next iteration's window.
        const auto done = window(slot, 150, false);
        TTESample sample;
        sample.id = done.id;
        sample.measuredAt = done.timestamp.addingSeconds(90);
        // A failed persist marks the run as errored, but the loop keeps going.
        if (!s.db->persist(done, window(slot + 1, 150, false), sample).ok()) state.SkipWithError("persist failed");
        ++slot;
    }
}
BENCHMARK(BM_PersistCompletedWindow150Processes)->Unit(benchmark::kMicrosecond);

// Two days of windows (1,920 of 150 processes) answered from the warm cache:
// a binary search and a copy of the tail's pointers, no JSON.
static void BM_CompletedWindowsSinceWarm(benchmark::State& state) {
    setLogLevel(spdlog::level::off);
    Store s("since");
    fillWindows(*s.db, 1920, 150);
    (void)s.db->completedWindows(kStart); // warm
    // The first call above filled the cache, so every timed call is a warm answer.
    for (auto _ : state) benchmark::DoNotOptimize(s.db->completedWindows(kStart));
    // Reports the size of the answer from one extra call, to show that the timed query was not
    // empty.
    state.counters["windows"] = static_cast<double>(s.db->completedWindows(kStart).size());
}
BENCHMARK(BM_CompletedWindowsSinceWarm)->Unit(benchmark::kMicrosecond);

// What a deep copy of the same answer would cost (Arg: processes per window).
static void BM_CompletedWindowsDeepCopy(benchmark::State& state) {
    setLogLevel(spdlog::level::off);
    Store s("copy");
    fillWindows(*s.db, 1920, static_cast<int>(state.range(0)));
    // The list is fetched once; the loop times only toVector, with 20 or 150 processes per window.
    const auto list = s.db->completedWindows(kStart);
    for (auto _ : state) benchmark::DoNotOptimize(list.toVector());
}
BENCHMARK(BM_CompletedWindowsDeepCopy)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond);

// The first read after start: every completed row read and decoded into the cache.
static void BM_WarmCacheFrom1920Rows(benchmark::State& state) {
    setLogLevel(spdlog::level::off);
    Store s("warm");
    fillWindows(*s.db, 1920, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.open(); // a new instance: cold cache
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.db->completedWindows(kStart));
    }
}
BENCHMARK(BM_WarmCacheFrom1920Rows)->Arg(20)->Arg(150)->Unit(benchmark::kMillisecond);

// The floor of a warm-up: the same rows stepped through and every column's
// value copied out of SQLite, with nothing decoded.
static void BM_StepThrough1920RowsWithoutDecoding(benchmark::State& state) {
    setLogLevel(spdlog::level::off);
    Store s("floor");
    fillWindows(*s.db, 1920, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.open();
        state.ResumeTiming();
        // Only text columns add to the total. Summing their sizes gives a result that depends on
        // every value read.
        const auto bytes = s.db->queue().read([](Connection& db) {
            auto st = db.prepare("SELECT * FROM energyWindow WHERE isCompleted = 1 ORDER BY timestamp ASC");
            std::size_t total = 0;
            while (st.step())
                for (int i = 0; i < st.columnCount(); ++i)
                    if (const SqlValue v = st.column(i); const auto* text = v.text()) total += text->size();
            return total;
        });
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StepThrough1920RowsWithoutDecoding)->Arg(20)->Arg(150)->Unit(benchmark::kMillisecond);

// A year of history: three sessions and six sleep episodes a day.
static void BM_YearOfSessionsAndSleepEpisodes(benchmark::State& state) {
    setLogLevel(spdlog::level::off);
    Store s("year");
    std::vector<SleepEpisode> episodes;
    for (int d = 0; d < 365; ++d) {
        for (int k = 0; k < 3; ++k) {
            SessionSummary x;
            // Sessions start at 0, 3 and 6 h into each day and last 2 h, so they never overlap;
            // day 1, k = 2 gives kStart + 108,000 s.
            x.startedAt = kStart.addingSeconds(86400.0 * d + 3 * 3600.0 * k);
            x.endedAt = x.startedAt.addingSeconds(7200);
            x.id = x.startedAt.identifier();
            x.energyWh = 20;
            x.startChargePercent = 90;
            x.endChargePercent = 60;
            x.measuredSeconds = 7000;
            x.topApps = {SessionApp{"Editor", std::nullopt, 0.4}, SessionApp{"Browser", std::nullopt, 0.3}};
            x.powerProfile = std::vector<double>(12, 10.0);
            (void)s.db->save(x);
        }
        // Each day gets episodes at 0, 600, … 3,000 s, sleep for even k and darkWake for odd k.
        // They are saved together after the loop: 2,190 episodes beside 1,095 sessions.
        for (int k = 0; k < 6; ++k)
            episodes.push_back(SleepEpisode::make(kStart.addingSeconds(86400.0 * d + 600.0 * k),
                                                  k % 2 ? SleepEpisode::Kind::darkWake : SleepEpisode::Kind::sleep,
                                                  300.0, 50, true, SleepEpisode::WakeReason::maintenance, std::nullopt));
    }
    (void)s.db->save(episodes);
    for (auto _ : state) {
        // Both reads are timed in every iteration.
        benchmark::DoNotOptimize(s.db->allSessionSummaries());
        benchmark::DoNotOptimize(s.db->sleepEpisodes());
    }
    state.counters["sessions"] = static_cast<double>(s.db->allSessionSummaries().size());
    state.counters["episodes"] = static_cast<double>(s.db->sleepEpisodes().size());
}
BENCHMARK(BM_YearOfSessionsAndSleepEpisodes)->Unit(benchmark::kMillisecond);
