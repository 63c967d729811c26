#pragma once

// Real processes for the quitting tests: started with fixed arguments, put
// in a cgroup of their own where the machine lets a test make one, watched
// until they end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vantorel::testing {

// Waits for `done` with a generous deadline, looking every few milliseconds.
inline bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The whole path of a program found on PATH; empty when there is none.
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const auto candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Starts a program (no shell unless asked for); -1 when it cannot start.
inline pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    return pid;
}

// The fields of /proc/<pid>/stat a test looks at; absent once it is gone.
struct ProcState {
    char state = '?';
    pid_t ppid = 0;
    pid_t session = 0;
    std::uint64_t startTicks = 0;
};
inline std::optional<ProcState> procState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 2));
    ProcState s;
    std::string skip;
    rest >> s.state >> s.ppid >> skip >> s.session;
    for (int field = 7; field < 22; ++field) rest >> skip;
    rest >> s.startTicks;
    return s;
}

// Running: present and not a zombie. Our own children are reaped once ended.
inline bool running(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);
    const auto s = procState(pid);
    // One of ours that ended between the two looks is reaped now, or its
    // pid would stay taken.
    if (s && s->state == 'Z') ::waitpid(pid, &status, WNOHANG);
    return s && s->state != 'Z' && s->state != 'X';
}

inline bool endsWithin(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(20)) {
    return waitFor([pid] { return !running(pid); }, limit);
}

// Ends a process we started, whatever state it is in.
inline void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    endsWithin(pid, std::chrono::seconds(5));
}

// A cgroup of the unified hierarchy made for one test, standing for an
// application's systemd scope. Where the machine lets no test make one (a
// container without a writable cgroup2 mount, no privilege), `why` says so.
class TestScope {
public:
    TestScope() {
        std::ifstream mounts("/proc/self/mounts");
        std::string device, mountPoint, type;
        while (mounts >> device >> mountPoint >> type) {
            std::string rest;
            std::getline(mounts, rest);
            if (type == "cgroup2") {
                root_ = mountPoint;
                break;
            }
        }
        if (root_.empty()) {
            why = "no cgroup2 hierarchy is mounted";
            return;
        }
        static int count = 0;
        relative_ = "vantorel-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".scope";
        if (::mkdir((root_ / relative_).c_str(), 0755) != 0) {
            why = "cannot make a cgroup under " + root_.string() + " (not permitted here)";
            relative_.clear();
        }
    }
    ~TestScope() {
        if (relative_.empty()) return;
        for (const auto pid : members()) stop(pid);
        waitFor([this] { return members().empty(); }, std::chrono::seconds(5));
        ::rmdir((root_ / relative_).c_str());
    }
    TestScope(const TestScope&) = delete;
    TestScope& operator=(const TestScope&) = delete;

    bool ok() const { return !relative_.empty(); }
    const std::filesystem::path& root() const { return root_; }

    // Starts the program inside the scope: a shell joins it and becomes the program.
    pid_t start(std::vector<std::string> argv) const {
        std::vector<std::string> all{"/bin/sh", "-c", "echo $$ > \"$0\" && exec \"$@\"",
                                     (root_ / relative_ / "cgroup.procs").string()};
        all.insert(all.end(), argv.begin(), argv.end());
        return spawn(all);
    }

    std::set<pid_t> members() const {
        std::set<pid_t> out;
        std::ifstream in(root_ / relative_ / "cgroup.procs");
        pid_t pid = 0;
        while (in >> pid) out.insert(pid);
        return out;
    }
    // The members whose parent is `parent`.
    std::set<pid_t> childrenOf(pid_t parent) const {
        std::set<pid_t> out;
        for (const auto pid : members())
            if (const auto s = procState(pid); s && s->ppid == parent) out.insert(pid);
        return out;
    }

    std::string why;

private:
    std::filesystem::path root_;
    std::string relative_;
};

} // namespace vantorel::testing
