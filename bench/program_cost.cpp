// The whole program's running cost: the real executable on the scripted
// battery (draining at 10 W) with a notification server and a tray host on a
// private session bus and an X server, the popover closed. Reports CPU % of
// one core, wake-ups per second of each thread, VmRSS and descriptors after a
// start-up of 20 s. Needs the right to make a mount namespace (run as root).
// VANTOREL_COST_MINUTES sets the measured span (default 10), VANTOREL_COST_PROGRAM
// another executable to measure instead of this build's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "../tests/support/ProgramCost.h"

using namespace vantorel;
using namespace vantorel::scripted;

static void BM_ProgramCostOnADesktop(benchmark::State& state) {
    std::string why;
    if (!canBindOverSys(why)) {
        state.SkipWithError(("cannot script the battery: " + why).c_str());
        return;
    }
    static int argc = 1;
    static char name[] = "bench_program_cost";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const char* minutesText = std::getenv("VANTOREL_COST_MINUTES");
    const double minutes = minutesText ? std::atof(minutesText) : 10;
    // Another build of the program (an earlier one, say) measured the same way.
    const char* programText = std::getenv("VANTOREL_COST_PROGRAM");
    const std::string program = programText && *programText ? programText : VANTOREL_EXECUTABLE;
    for (auto _ : state) {
        char tmpl[] = "/tmp/vantorel-cost-XXXXXX";
        const Home home{::mkdtemp(tmpl)};
        fs::create_directories(home.dir / "run");
        ScriptedBattery battery(home.supplies());
        cost::Desktop desktop(home.dir);
        if (!desktop.ok) {
            state.SkipWithError(("no desktop: " + (desktop.missing.empty() ? "it did not start" : desktop.missing +
                                                                                                  " is missing"))
                                    .c_str());
            return;
        }
        for (int i = 0; i < 100 && !desktop.hasNames(); ++i) desktop.wait(std::chrono::milliseconds(200));
        const pid_t pid = launch(home, 1, program.c_str(), desktop.environment);
        // Start-up (opening the store, the first samples) is not the steady cost.
        desktop.wait(std::chrono::seconds(20));
        const auto report = cost::measure(pid, std::chrono::duration<double>(minutes * 60),
                                          [&](auto span) { desktop.wait(span); });
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "tray host: %s\n%s", desktop.host.c_str(), report.text().c_str());
        state.counters["cpu_percent_of_a_core"] = report.percentOfOneCore();
        state.counters["cpu_seconds"] = report.cpuSeconds;
        state.counters["wakeups_per_second"] = report.wakeupsPerSecond();
        state.counters["threads"] = static_cast<double>(report.threads.size());
        state.counters["vmrss_kib"] = static_cast<double>(report.rssKiB);
        state.counters["descriptors"] = report.descriptors.total;
        state.counters["wall_seconds"] = report.seconds;
        std::error_code ec;
        fs::remove_all(home.dir, ec);
    }
}
BENCHMARK(BM_ProgramCostOnADesktop)->Iterations(1)->Unit(benchmark::kSecond);
