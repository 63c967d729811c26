// What the running program costs, read from outside: CPU time and wake-ups
// (context switches) of each of its threads from /proc/<pid>/task, its
// resident memory and its open descriptors; and the desktop it runs on for
// that: a private session bus, an X server, a notification server (dunst)
// and a tray host (xfce4-panel where it is installed, else a stand-in
// watcher on the bus, served by the caller's Qt event loop).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/trayhost/FakeWatcher.h"
#include "support/ScriptedProgram.h"
#include "support/XStringChecks.h"

namespace vantorel::cost {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Running totals of one thread at one moment; measure subtracts two of these.
struct ThreadCounters {
    std::string name;
    double cpuSeconds = 0;
    long long voluntary = 0;
    long long involuntary = 0;
};

inline std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds "\nname:" so that a field whose name ends another's is not mistaken for it, e.g.
// voluntary_ctxt_switches inside nonvoluntary_ctxt_switches; callers put "\n" in front of the text
// so the first field can match too. Returns -1 when the field is absent.
inline long long statusField(const std::string& status, const std::string& name) {
    const auto at = status.find("\n" + name + ":");
    if (at == std::string::npos) return -1;
    // Skips the newline, the name and the colon; atoll then skips the spaces, e.g. "\nVmRSS:
    // 1234 kB" gives 1234.
    return std::atoll(status.c_str() + at + name.size() + 2);
}

// Every thread of `pid`, by thread id.
inline std::map<int, ThreadCounters> threadCounters(pid_t pid) {
    std::map<int, ThreadCounters> out;
    std::error_code ec;
    // utime and stime are counted in clock ticks.
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        const std::string stat = readText(entry.path() / "stat");
        // The thread name sits in parentheses and may itself hold ")" or spaces, so the last ")"
        // ends it.
        const auto close = stat.rfind(')');
        const auto open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        ThreadCounters t;
        t.name = stat.substr(open + 1, close - open - 1);
        // Fields after ") " start with field 3, the state; counting from 3 keeps i equal to the
        // field's number, so utime is 14 and stime 15.
        std::istringstream fields(stat.substr(close + 2));
        std::string f;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) utime = std::stod(f);
            if (i == 15) stime = std::stod(f);
        }
        // E.g. 250 ticks at 100 ticks a second is 2.5 s.
        t.cpuSeconds = (utime + stime) / tick;
        // The scheduler's own count is in nanoseconds, where the kernel keeps it.
        if (const std::string run = readText(entry.path() / "schedstat"); !run.empty())
            t.cpuSeconds = std::strtod(run.c_str(), nullptr) / 1e9;
        const std::string status = "\n" + readText(entry.path() / "status");
        t.voluntary = statusField(status, "voluntary_ctxt_switches");
        t.involuntary = statusField(status, "nonvoluntary_ctxt_switches");
        // Each directory under task is named by its thread id.
        out.emplace(std::stoi(entry.path().filename().string()), std::move(t));
    }
    return out;
}

struct Descriptors {
    int total = 0;
    int processFiles = 0; // kept /proc/<pid>/stat and cgroup cpu.stat files
};

// Every entry under fd counts; one that links to a /proc/…/stat file or any cpu.stat file counts
// as a kept process file too. A link that cannot be read gives an empty target and counts only in
// the total.
inline Descriptors descriptors(pid_t pid) {
    Descriptors d;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ec)) {
        ++d.total;
        const auto target = fs::read_symlink(entry.path(), ec).string();
        if ((target.starts_with("/proc/") && target.ends_with("/stat")) || target.ends_with("/cpu.stat"))
            ++d.processFiles;
    }
    return d;
}

struct ThreadCost {
    int tid = 0;
    std::string name;
    double cpuSeconds = 0;
    double wakeupsPerSecond = 0;
};

struct Report {
    double seconds = 0;
    double cpuSeconds = 0;
    std::vector<ThreadCost> threads; // those alive at the end
    long long rssKiB = 0;
    Descriptors descriptors;

    // E.g. 0.3 CPU s over 60 s is 0.5 %.
    double percentOfOneCore() const { return seconds > 0 ? 100 * cpuSeconds / seconds : 0; }
    double wakeupsPerSecond() const {
        double sum = 0;
        for (const auto& t : threads) sum += t.wakeupsPerSecond;
        return sum;
    }
    std::string text() const {
        std::ostringstream s;
        // Lines longer than the buffer are cut short by snprintf.
        char line[160];
        std::snprintf(line, sizeof line, "%.0f s: %.3f CPU s, %.4f %% of one core, %.2f wake-ups/s, %zu threads, "
                                         "VmRSS %lld KiB, %d descriptors (%d kept process files)\n",
                      seconds, cpuSeconds, percentOfOneCore(), wakeupsPerSecond(), threads.size(), rssKiB,
                      descriptors.total, descriptors.processFiles);
        s << line;
        for (const auto& t : threads) {
            std::snprintf(line, sizeof line, "  %7d %-16s %8.3f CPU s %8.4f %% %8.3f wake-ups/s\n", t.tid,
                          t.name.c_str(), t.cpuSeconds, seconds > 0 ? 100 * t.cpuSeconds / seconds : 0,
                          t.wakeupsPerSecond);
            s << line;
        }
        return s.str();
    }
};

// Measures `pid` over `span`; `wait` passes the time (and may serve events).
template <class Wait>
Report measure(pid_t pid, std::chrono::duration<double> span, Wait wait) {
    // Threads that start during the span have no earlier entry and count from zero; threads that
    // end during it are missing from the later snapshot and are left out.
    const auto before = threadCounters(pid);
    const auto started = std::chrono::steady_clock::now();
    wait(span);
    const auto after = threadCounters(pid);
    Report r;
    // The elapsed time is measured rather than taken from span, since wait may run longer.
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string status = "\n" + readText(fs::path("/proc") / std::to_string(pid) / "status");
    r.rssKiB = statusField(status, "VmRSS");
    r.descriptors = descriptors(pid);
    // Memory and descriptors are read once, at the end; only the counters are taken as
    // differences.
    for (const auto& [tid, now] : after) {
        ThreadCounters then;
        if (const auto it = before.find(tid); it != before.end()) then = it->second;
        // A wake-up is a sleep that ended: a voluntary switch. Involuntary
        // ones are preemptions, which count the machine's load, not ours.
        ThreadCost t{tid, now.name, now.cpuSeconds - then.cpuSeconds,
                     static_cast<double>(now.voluntary - then.voluntary) / r.seconds};
        r.cpuSeconds += t.cpuSeconds;
        r.threads.push_back(t);
    }
    return r;
}

// Looks for an executable file of that name in each PATH directory, or in /usr/bin and /bin when
// PATH is unset.
inline bool installed(const char* program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// A child with its output in `log`, ended with its owner.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                   const fs::path& log, int keepFD = -1) {
    // The parent gets the child's pid, or -1 when fork fails; only the child goes on.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::setpgid(0, 0);
    // The child has asked for SIGTERM when its parent dies and is leading its own process group,
    // which end() signals. The log is opened close-on-exec, but the stdout and stderr copies made
    // from it stay open across exec; if it cannot be opened, output goes where the parent's does.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
    }
    // The pipes are made close-on-exec, so the one end the program must write to is kept open
    // across exec by clearing that flag here, in the child alone.
    if (keepFD >= 0) ::fcntl(keepFD, F_SETFD, 0);
    // Values overwrite inherited ones; an empty value sets the variable to an empty string instead
    // of removing it.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Sends SIGTERM to the process group and to the process, polls up to 100 × 20 ms = 2 s for it to
// exit, then sends SIGKILL and waits until it is reaped. A pid of 0 or less, as for a child never
// started, is ignored.
inline void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// One line a child writes to a pipe (an address, a display number).
inline std::string lineFrom(int fd, std::chrono::seconds deadline) {
    // Reads one byte at a time without blocking until a newline, end of file or the deadline,
    // sleeping 10 ms whenever nothing is ready; returns what it has so far, which may be empty.
    std::string line;
    const auto until = std::chrono::steady_clock::now() + deadline;
    char c;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            line.push_back(c);
        } else if (n == 0) {
            break;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    return line;
}

// The desktop of a cost run. `missing` names what is not installed.
class Desktop {
public:
    // Starts the bus, then the X server, then dunst, then the tray host, all for the same home. An
    // early return leaves ok false; missing is set only when one of the three required tools is
    // absent.
    explicit Desktop(const fs::path& home) {
        for (const char* tool : {"dbus-daemon", "Xvfb", "dunst"})
            if (!installed(tool)) {
                missing = tool;
                return;
            }
        fs::create_directories(home / "config");
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        // dbus-daemon writes its address to the descriptor named in --print-address, which spawn
        // keeps open in the child.
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fds[1])},
                     {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / "config").string()},
                      {"XDG_DATA_HOME", (home / "data").string()}},
                     home / "bus.log", fds[1]);
        ::close(fds[1]);
        busAddress = lineFrom(fds[0], 10s);
        ::close(fds[0]);
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                         "1280x800x24"},
                        {}, home / "xvfb.log", fds[1]);
        ::close(fds[1]);
        const std::string number = lineFrom(fds[0], 10s);
        ::close(fds[0]);
        // Without both the address and the display number ok stays false, and the destructor still
        // ends whatever was started.
        if (busAddress.empty() || number.empty()) return;
        display = ":" + number;
        // The environment passed to dunst and the panel, and left in the public field for the
        // programs a caller runs on this desktop; the two shard variables are set to empty
        // strings.
        environment = {{"DBUS_SESSION_BUS_ADDRESS", busAddress},
                       {"DISPLAY", display},
                       {"QT_QPA_PLATFORM", "xcb"},
                       {"XDG_SESSION_TYPE", "x11"},
                       {"HOME", home.string()},
                       {"XDG_CACHE_HOME", (home / "cache").string()},
                       {"GTEST_TOTAL_SHARDS", ""},
                       {"GTEST_SHARD_INDEX", ""}};
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            environment.emplace_back("ASAN_OPTIONS", testing_support::withoutStrictStringChecks(asan));
        notifications_ = spawn({"dunst"}, environment, home / "dunst.log");
        // Without xfce4-panel, a FakeWatcher answers on its own named connection to the private
        // bus; its messages are handled only while the event loop turns, as wait() does.
        if (installed("xfce4-panel")) {
            host = "xfce4-panel";
            writePanelConfig(home / "config");
            host_ = spawn({"xfce4-panel", "--disable-wm-check"}, environment, home / "panel.log");
        } else {
            host = "stand-in watcher";
            watcherBus_ = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(QString::fromStdString(busAddress), QStringLiteral("cost-watcher")));
            watcher_ = std::make_unique<testing::FakeWatcher>(*watcherBus_);
        }
        ok = true;
    }
    // The watcher goes before its connection is closed, then the processes end in the reverse of
    // the order they started.
    ~Desktop() {
        watcher_.reset();
        if (watcherBus_) QDBusConnection::disconnectFromBus(QStringLiteral("cost-watcher"));
        for (pid_t pid : {host_, notifications_, server_, bus_}) end(pid);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Whether a tray host and a notification server are on the bus.
    bool hasNames() const {
        // A short-lived connection under its own name; if it fails there is no interface, the list
        // is empty and the answer is false.
        auto bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), QStringLiteral("cost-probe"));
        const auto names = bus.interface() ? bus.interface()->registeredServiceNames().value() : QStringList();
        QDBusConnection::disconnectFromBus(QStringLiteral("cost-probe"));
        return names.contains(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
               names.contains(QStringLiteral("org.freedesktop.Notifications"));
    }

    // Passes `span` while serving the stand-in watcher, if there is one.
    void wait(std::chrono::duration<double> span) const {
        // With a watcher, events are served for up to 200 ms and then 20 ms of sleep follows;
        // without one, 200 ms sleeps; either way the last step may run past span.
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            if (watcher_) QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
            std::this_thread::sleep_for(watcher_ ? 20ms : 200ms);
        }
    }

    bool ok = false;
    std::string missing;
    std::string host;
    std::string busAddress;
    std::string display;
    std::vector<std::pair<std::string, std::string>> environment;

private:
    // One panel along the top with its notification area, nothing else.
    static void writePanelConfig(const fs::path& config) {
        const auto dir = config / "xfce4" / "xfconf" / "xfce-perchannel-xml";
        fs::create_directories(dir);
        std::ofstream(dir / "xfce4-panel.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";
    }

    // -1 marks a process that was never started; end() ignores it.
    pid_t bus_ = -1, server_ = -1, notifications_ = -1, host_ = -1;
    std::unique_ptr<QDBusConnection> watcherBus_;
    std::unique_ptr<testing::FakeWatcher> watcher_;
};

} // namespace vantorel::cost
