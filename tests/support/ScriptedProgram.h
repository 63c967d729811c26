// A laptop in a script for whole-program runs: a battery tree that drains in
// real time, bound over /sys/class/power_supply in a private mount namespace
// of the started program, and a child that keeps one CPU busy. Needs the
// right to make a mount namespace (root, or a user namespace).
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantorel::scripted {

namespace fs = std::filesystem;
using namespace std::chrono_literals;


inline constexpr double fullWh = 60;
inline constexpr double drainWatts = 10;
inline constexpr double volts = 12;

inline void writeFile(const fs::path& file, const std::string& text) {
    // Replaced whole, never seen half-written by the reader.
    const fs::path tmp = file.parent_path() / ("." + file.filename().string() + ".new");
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text << "\n";
    }
    std::error_code ec; // a tree removed under the writer is no error here
    fs::rename(tmp, file, ec);
}

// A pack with energy counters that loses `drainWatts` every second, and an
// adapter that is not plugged in.
class ScriptedBattery {
public:
    explicit ScriptedBattery(fs::path root) : root_(std::move(root)) {
        const auto bat = root_ / "BAT0";
        const auto ac = root_ / "AC";
        fs::create_directories(bat);
        fs::create_directories(ac);
        writeFile(ac / "type", "Mains");
        writeFile(ac / "online", "0");
        const std::vector<std::pair<std::string, std::string>> fixed{
            {"type", "Battery"},          {"present", "1"},          {"status", "Discharging"},
            {"technology", "Li-ion"},     {"cycle_count", "120"},    {"manufacturer", "Scripted"},
            {"model_name", "Pack 60"},    {"energy_full", "60000000"}, {"energy_full_design", "62000000"},
            {"voltage_min_design", "11400000"}, {"temp", "305"}};
        for (const auto& [name, value] : fixed) writeFile(bat / name, value);
        publish();
        thread_ = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (!stop_.load()) {
                next += 1s;
                std::this_thread::sleep_until(next);
                remainingWh_ -= drainWatts / 3600;
                publish();
            }
        });
    }
    ~ScriptedBattery() {
        stop_ = true;
        thread_.join();
    }

private:
    void publish() {
        const auto bat = root_ / "BAT0";
        writeFile(bat / "energy_now", std::to_string(std::llround(remainingWh_ * 1e6)));
        writeFile(bat / "power_now", std::to_string(std::llround(drainWatts * 1e6)));
        writeFile(bat / "voltage_now", std::to_string(std::llround(volts * 1e6)));
        writeFile(bat / "capacity", std::to_string(std::lround(remainingWh_ / fullWh * 100)));
    }

    fs::path root_;
    double remainingWh_ = 0.8 * fullWh;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A child that keeps `share` of one CPU busy (in slices of 10 ms), so a test
// need not take a whole core of a small machine.
inline pid_t spawnBusyChild(double share = 1.0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Never outlives the test, even one that is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile std::uint64_t n = 0;
        const auto burn = std::chrono::microseconds(static_cast<long>(10'000 * std::clamp(share, 0.01, 1.0)));
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + burn;
            while (std::chrono::steady_clock::now() < until) n = n + 1;
            if (share < 1.0) std::this_thread::sleep_for(std::chrono::microseconds(10'000) - burn);
        }
    }
    return pid;
}

// Whether this process may make a private mount namespace and bind over /sys.
inline bool canBindOverSys(std::string& why) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(1);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
        if (::access("/sys/class/power_supply", F_OK) != 0) ::_exit(3);
        if (::mount("/tmp", "/sys/class/power_supply", nullptr, MS_BIND, nullptr) != 0) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    static const char* reasons[] = {"", "unshare(CLONE_NEWNS) is not permitted",
                                    "cannot make the mounts private", "there is no /sys/class/power_supply",
                                    "cannot bind a folder over /sys/class/power_supply"};
    why = code >= 1 && code <= 4 ? reasons[code] : "the probe did not finish";
    return code == 0;
}

struct Home {
    fs::path dir;
    fs::path supplies() const { return dir / "power_supply"; }
    fs::path store() const { return dir / "data" / "Vantorel" / "vantorel.sqlite"; }
    fs::path log(int run) const { return dir / ("run" + std::to_string(run) + ".log"); }
};

// `environment` is set on top of the scripted home's variables.
inline pid_t launch(const Home& home, int run, const char* program,
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: its own view of the mounts, with the scripted tree in place
    // of the machine's power supplies.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(home.supplies().c_str(), "/sys/class/power_supply", nullptr, MS_BIND, nullptr) != 0)
        ::_exit(120);
    const int log = ::open(home.log(run).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) ::_exit(121);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::setenv("XDG_DATA_HOME", (home.dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.dir / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home.dir / "run").c_str(), 1);
    // No system bus: the loop must measure without logind and UPower.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (home.dir / "no-bus").string()).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(122);
}

inline std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vantorel::scripted
