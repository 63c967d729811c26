// Whole-program figures of the real executable: the time from starting it to
// the measuring loop's first battery reading, with an empty store and with
// two days of stored windows, beside the start of a process that does
// nothing (the floor: fork, exec and the dynamic loader).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/store/AppDatabase.h"
#include "core/support/Log.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

const Instant kNow = SystemClock::shared().now();

fs::path home(const char* name) {
    auto dir = fs::temp_directory_path() / ("vantorel-bench-startup-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    return dir;
}

// Two days of completed windows of 150 processes, ending now.
void fillTwoDays(const fs::path& file) {
    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(file, prefs, SystemClock::shared(), {});
    const Instant start = kNow.addingSeconds(-2 * 86'400.0);
    for (int slot = 0; slot < 1920; ++slot) {
        EnergyWindow w;
        w.timestamp = start.addingSeconds(90.0 * slot);
        w.id = w.timestamp.identifier();
        w.durationSeconds = 90;
        w.totalEnergyWh = 0.3;
        w.avgWatts = 12;
        w.isCompleted = true;
        w.sessionStartedAt = start;
        for (int i = 0; i < 150; ++i) {
            ProcessEnergy p;
            p.pid = 2000 + i;
            p.ppid = 1;
            p.path = "/usr/lib/example/bin/process-" + std::to_string(i);
            p.ownerPath = "/usr/share/applications/example-" + std::to_string(i % 20) + ".desktop";
            p.energyWh = 0.0001 * (i + 1);
            w.processEnergyList.push_back(p);
        }
        (void)db->persistCompleted(w);
    }
}

// CPU time of every thread of `pid` so far, in seconds (the scheduler's own
// count; load on the machine stretches the wall time, not this).
double cpuSecondsOf(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns / 1e9;
    }
    return total;
}

// Starts `argv` with its output on a pipe and returns the seconds until a
// line containing `marker` arrives (or the program ends); `cpu` gets the
// program's CPU time until then.
double secondsUntil(const fs::path& dir, const char* program, const std::string& marker, double* cpu = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string seen;
    char buffer[4096];
    double seconds = -1;
    while (true) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (marker.empty() || seen.find(marker) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (cpu) *cpu = cpuSecondsOf(pid);
            break;
        }
    }
    if (seconds < 0) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    return seconds;
}

void startToFirstReading(benchmark::State& state, bool twoDays) {
    setLogLevel(spdlog::level::off);
    const auto dir = home(twoDays ? "full" : "empty");
    const auto store = dir / "data" / "Vantorel" / "vantorel.sqlite";
    if (twoDays) {
        fs::create_directories(store.parent_path());
        fillTwoDays(store);
    }
    double cpu = 0, cpuTotal = 0;
    for (auto _ : state) {
        if (!twoDays) fs::remove_all(dir / "data");
        state.SetIterationTime(secondsUntil(dir, VANTOREL_EXECUTABLE, "first battery reading", &cpu));
        cpuTotal += cpu;
    }
    state.counters["cpu_ms"] = benchmark::Counter(1000 * cpuTotal / static_cast<double>(state.iterations()));
    fs::remove_all(dir);
}

} // namespace

static void BM_StartToFirstReading_EmptyStore(benchmark::State& state) { startToFirstReading(state, false); }
BENCHMARK(BM_StartToFirstReading_EmptyStore)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_StartToFirstReading_TwoDaysStored(benchmark::State& state) { startToFirstReading(state, true); }
BENCHMARK(BM_StartToFirstReading_TwoDaysStored)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The floor: starting a program that prints one line and ends.
static void BM_StartOfATrivialProgram(benchmark::State& state) {
    const auto dir = home("floor");
    for (auto _ : state) state.SetIterationTime(secondsUntil(dir, "/bin/true", ""));
    fs::remove_all(dir);
}
BENCHMARK(BM_StartOfATrivialProgram)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
