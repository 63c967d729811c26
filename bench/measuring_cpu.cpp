// The program's own CPU use while it measures: the real executable on the
// scripted battery (draining at 10 W, one busy child to account), read from
// its /proc/<pid>/stat over the run, with the main thread's share named
// apart. Needs the right to make a mount namespace (run as root).
// VANTOREL_CPU_MINUTES sets the length of the run (default 10).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../tests/support/ScriptedProgram.h"

using namespace vantorel::scripted;

namespace {

// utime + stime of a /proc stat file, in seconds.
double cpuSeconds(const fs::path& stat) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

} // namespace

static void BM_ProgramCPUWhileMeasuring(benchmark::State& state) {
    std::string why;
    if (!canBindOverSys(why)) {
        state.SkipWithError(("cannot script the battery: " + why).c_str());
        return;
    }
    const char* minutesText = std::getenv("VANTOREL_CPU_MINUTES");
    const double minutes = minutesText ? std::atof(minutesText) : 10;
    for (auto _ : state) {
        char tmpl[] = "/tmp/vantorel-cpu-XXXXXX";
        const Home home{::mkdtemp(tmpl)};
        fs::create_directories(home.dir / "run");
        ScriptedBattery battery(home.supplies());
        const pid_t busy = spawnBusyChild();
        const pid_t pid = launch(home, 1, VANTOREL_EXECUTABLE);
        // Start-up (opening the store, the first samples) is not the steady cost.
        std::this_thread::sleep_for(20s);
        const fs::path proc = fs::path("/proc") / std::to_string(pid);
        const double before = cpuSeconds(proc / "stat");
        const double mainBefore = cpuSeconds(proc / "task" / std::to_string(pid) / "stat");
        const auto started = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(minutes * 60));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double used = cpuSeconds(proc / "stat") - before;
        const double mainUsed = cpuSeconds(proc / "task" / std::to_string(pid) / "stat") - mainBefore;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        ::kill(busy, SIGKILL);
        ::waitpid(busy, nullptr, 0);
        state.counters["cpu_percent_of_a_core"] = 100 * used / wall;
        state.counters["main_thread_percent"] = 100 * mainUsed / wall;
        state.counters["cpu_seconds"] = used;
        state.counters["wall_seconds"] = wall;
        std::error_code ec;
        fs::remove_all(home.dir, ec);
    }
}
BENCHMARK(BM_ProgramCPUWhileMeasuring)->Iterations(1)->Unit(benchmark::kSecond);
