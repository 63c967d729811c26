/*
 * Measures SystemUsageProvider's full sample over the Linux sources, first on a synthetic proc,
 * cgroup and sys tree and then on this machine. Tree writes 1000 fake processes spread over 120
 * scopes, and Sampler wires a process table, application scopes, cgroup coalitions and DRM GPU
 * usage over the same roots into one provider. Each benchmark fetches once before timing, so every
 * timed fetch follows an earlier sample. MinimalScan is a baseline that keeps stat descriptors
 * open between calls and only sums CPU ticks.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/sensors/SystemUsageProvider.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

constexpr int processCount = 1000;
// Pids are 100 to 1099, and scope g holds the pids congruent to 100 + g modulo 120: the first 40
// scopes get nine processes each and the other 80 get eight.
constexpr int groupCount = 120;

void write(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    // The temporary stream truncates, so rewriting a file replaces its whole content.
    std::ofstream(p, std::ios::trunc) << content;
}

// After the closing parenthesis, field 14 (utime) is ticks and field 15 (stime) is ticks / 3; the
// command name contains a space.
std::string statLine(int pid, std::uint64_t ticks) {
    return std::to_string(pid) + " (worker " + std::to_string(pid) + ") S 1 " + std::to_string(pid) + " " +
           std::to_string(pid) + " 0 -1 4194560 1200 0 3 0 " + std::to_string(ticks) + " " + std::to_string(ticks / 3) +
           " 0 0 20 0 4 0 " + std::to_string(1000 + pid) + " 250000000 3000 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 1 0 0 0 0 0\n";
}

// A recorded-style desktop of 1,000 processes in 120 user scopes, every
// tenth process holding a DRM descriptor.
struct Tree {
    // In memory where possible, like /proc itself.
    fs::path root = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                    ("vantorel-bench-proc-" + std::to_string(::getpid()));
    fs::path proc = root / "proc", cgroup = root / "cgroup", sys = root / "sys";

    Tree() {
        // Clears anything left under the root before writing the tree.
        fs::remove_all(root);
        write(proc / "stat", "cpu 1 2 3 4\nbtime 1740787200\n");
        write(cgroup / "cgroup.controllers", "cpu\n");
        write(sys / "class/drm/card0/dev", "226:0\n");
        const std::string slice = "user.slice/user-1000.slice/user@1000.service/app.slice/";
        for (int g = 0; g < groupCount; ++g) {
            std::string procs;
            // Lists every pid whose offset from 100 is g modulo 120.
            for (int pid = 100 + g; pid < 100 + processCount; pid += groupCount) procs += std::to_string(pid) + "\n";
            const auto dir = cgroup / (slice + "app-gnome-app" + std::to_string(g) + "-" + std::to_string(100 + g) + ".scope");
            write(dir / "cgroup.procs", procs);
            write(dir / "cpu.stat", "usage_usec 123456789\nuser_usec 1\nsystem_usec 2\n");
        }
        for (int i = 0; i < processCount; ++i) {
            const int pid = 100 + i;
            const auto d = proc / std::to_string(pid);
            write(d / "stat", statLine(pid, 1000));
            write(d / "status", "Name:\tworker\nPPid:\t1\nUid:\t1000\t1000\t1000\t1000\n");
            // Each process's cgroup line names the same scope whose cgroup.procs lists it, since i
            // % 120 equals g for that pid.
            write(d / "cgroup", "0::/" + slice + "app-gnome-app" + std::to_string(i % groupCount) + "-" +
                                    std::to_string(100 + i % groupCount) + ".scope\n");
            // The explicit length of 16 keeps the trailing NUL, so the command line is
            // NUL-terminated.
            write(d / "cmdline", std::string("/usr/bin/worker\0", 16));
            // Executables cycle through 50 distinct paths.
            fs::create_symlink("/usr/bin/worker" + std::to_string(i % 50), d / "exe");
            fs::create_directories(d / "fd");
            fs::create_symlink("/dev/null", d / "fd/0");
            fs::create_symlink("socket:[1]", d / "fd/1");
            // Every tenth process (100 in all) gets a render-node descriptor 5 with a matching
            // fdinfo entry.
            if (i % 10 == 0) {
                fs::create_symlink("/dev/dri/renderD128", d / "fd/5");
                write(d / "fdinfo/5", "drm-driver:\ti915\ndrm-client-id:\t" + std::to_string(pid) +
                                          "\ndrm-pdev:\t0000:00:02.0\ndrm-engine-render:\t1000 ns\n");
            }
        }
    }
    ~Tree() { fs::remove_all(root); }

    // `count` processes run for one more tick.
    void run(int count, std::uint64_t ticks) const {
        for (int i = 0; i < count; ++i) {
            // The stride is evaluated only inside the loop, so count 0 never divides; count 100
            // gives a stride of 10 and touches exactly the processes that hold DRM descriptors.
            const int pid = 100 + i * (processCount / count);
            write(proc / std::to_string(pid) / "stat", statLine(pid, ticks));
        }
    }
};

struct Sampler {
    LinuxProcessTable table;
    LinuxApplicationScopes scopes;
    LinuxCgroupCoalitions coalitions;
    LinuxDrmGPUUsage gpu;
    SystemUsageProvider provider;

    // All four sources read from the same roots, and the provider is given the uid.
    Sampler(const fs::path& proc, const fs::path& cgroup, const fs::path& sys, uid_t uid)
        : table(proc), scopes(proc, cgroup, uid, {}), coalitions(proc, cgroup), gpu(proc, sys),
          provider({table, scopes, coalitions, gpu, nullptr, {uid}}) {}
};

} // namespace

// One full sample over 1,000 processes, with 100 of them having run since the
// previous sample (their paths and DRM descriptors are looked up again).
static void BM_FullSample1000Processes(benchmark::State& state) {
    Tree tree;
    Sampler s(tree.proc, tree.cgroup, tree.sys, 1000);
    const auto id = Uuid::random();
    auto now = Instant::fromMillis(1'740'800'000'000);
    // The priming fetch supplies the earlier sample that the timed fetches are compared against.
    s.provider.fetch(now, id);
    std::uint64_t ticks = 1000;
    std::size_t reported = 0;
    for (auto _ : state) {
        // Rewriting the stat files is kept out of the measured time.
        state.PauseTiming();
        tree.run(static_cast<int>(state.range(0)), ++ticks);
        now = now.addingSeconds(9);
        state.ResumeTiming();
        const auto f = s.provider.fetch(now, id);
        // An empty fetch result counts as zero processes.
        reported = f ? f->processes.size() : 0;
        benchmark::DoNotOptimize(f);
    }
    state.counters["reported"] = static_cast<double>(reported);
}
// Arg 0 samples with no process having run in between; Arg 100 has a tenth of them run.
BENCHMARK(BM_FullSample1000Processes)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// One full sample over this machine's /proc.
static void BM_FullSampleRealProc(benchmark::State& state) {
    Sampler s("/proc", LinuxCgroupCoalitions::defaultCgroupRoot(), "/sys", ::getuid());
    const auto id = Uuid::random();
    auto now = Instant::fromTimePoint(std::chrono::system_clock::now());
    s.provider.fetch(now, id);
    std::size_t processes = 0;
    for (auto _ : state) {
        now = now.addingSeconds(9);
        const auto f = s.provider.fetch(now, id);
        benchmark::DoNotOptimize(f);
    }
    // The process count is read once, after the timed loop.
    processes = s.table.listPIDs().size();
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(BM_FullSampleRealProc)->Unit(benchmark::kMillisecond);

namespace {

// The least any sampler must do: list /proc and pread every process's stat
// through descriptors kept open between samples, reading out the CPU time.
class MinimalScan {
public:
    // Closes the descriptors still held from the last sample.
    ~MinimalScan() {
        for (auto& [pid, fd] : fds_) ::close(fd);
    }
    std::uint64_t sample() {
        std::uint64_t total = 0;
        // Descriptors reused this pass are taken out of fds_ and moved here, so after the pass
        // fds_ holds only pids that have disappeared.
        std::unordered_map<int, int> next;
        DIR* dir = ::opendir("/proc");
        if (!dir) return 0;
        while (const dirent* e = ::readdir(dir)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            // Skips entries that are not wholly a positive number, such as "self".
            if (*end != '\0' || pid <= 0) continue;
            int fd = -1;
            if (auto it = fds_.find(static_cast<int>(pid)); it != fds_.end()) {
                fd = it->second;
                fds_.erase(it);
            } else {
                const std::string path = "/proc/" + std::string(e->d_name) + "/stat";
                fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
            }
            // pread at offset 0 rereads the current content without seeking; one byte is held back
            // for the terminator.
            const ssize_t n = ::pread(fd, buffer_, sizeof buffer_ - 1, 0);
            // A failed or empty read closes the descriptor, and the pid is dropped from the map.
            if (n <= 0) {
                ::close(fd);
                continue;
            }
            buffer_[n] = '\0';
            // The last ')' is used because the command name may contain spaces or parentheses, as
            // the synthetic "(worker 123)" does.
            const char* p = std::strrchr(buffer_, ')');
            // Counting starts at 2, since the text up to ')' covers pid and command; each space
            // starts the next field, so 14 is utime and 15 is stime.
            int field = 2;
            std::uint64_t utime = 0, stime = 0;
            for (; p && *p; ++p) {
                if (*p != ' ') continue;
                ++field;
                if (field == 14) utime = std::strtoull(p + 1, nullptr, 10);
                if (field == 15) {
                    stime = std::strtoull(p + 1, nullptr, 10);
                    break;
                }
            }
            // Without a ')', both values stay 0 and nothing is added.
            total += utime + stime;
            next.emplace(static_cast<int>(pid), fd);
        }
        ::closedir(dir);
        // Closes the descriptors of pids gone since the last pass, then keeps this pass's set.
        for (auto& [pid, fd] : fds_) ::close(fd);
        fds_ = std::move(next);
        return total;
    }

private:
    std::unordered_map<int, int> fds_;
    char buffer_[1024];
};

// Wall-clock duration of one call, in milliseconds, from the steady clock.
double millisecondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The full sample beside the minimal scan on this machine's /proc, taken in
// turns so both see the same machine: "ratio" is full ÷ floor.
static void BM_FullSampleBesideMinimalScan(benchmark::State& state) {
    Sampler s("/proc", LinuxCgroupCoalitions::defaultCgroupRoot(), "/sys", ::getuid());
    MinimalScan floor;
    const auto id = Uuid::random();
    auto now = Instant::fromTimePoint(std::chrono::system_clock::now());
    s.provider.fetch(now, id);
    // Both are primed, so neither side's first timed call opens every descriptor.
    floor.sample();
    double fullMS = 0, floorMS = 0;
    for (auto _ : state) {
        now = now.addingSeconds(9);
        // Full and minimal runs alternate within each iteration, so both see nearly the same
        // process set.
        fullMS += millisecondsOf([&] { benchmark::DoNotOptimize(s.provider.fetch(now, id)); });
        floorMS += millisecondsOf([&] { benchmark::DoNotOptimize(floor.sample()); });
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["full_ms"] = fullMS / n;
    state.counters["floor_ms"] = floorMS / n;
    // The ratio is reported as 0 when the minimal scan measured no time, avoiding a division by
    // zero.
    state.counters["ratio"] = floorMS > 0 ? fullMS / floorMS : 0;
    state.counters["processes"] = static_cast<double>(s.table.listPIDs().size());
}
BENCHMARK(BM_FullSampleBesideMinimalScan)->Unit(benchmark::kMillisecond);
