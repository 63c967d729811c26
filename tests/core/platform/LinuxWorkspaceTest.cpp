/*
 * Tests LinuxWorkspace on the real /proc and cgroup tree, using forked sleep children as
 * applications. The tests cover identifying a process, signalling only a process whose start time
 * still matches and whose owner is one of the workspace's accounts, and refusing protected or own
 * processes. They also check that application ends are reported through onApplicationEnded.
 * FixtureApplicationScopes supplies the application list that runningApplications and refresh see.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/linux/LinuxWorkspace.h"

namespace vantorel {
namespace {

// A throwaway child standing for an application; killed and reaped at the end.
struct Child {
    pid_t pid = -1;
    Child() {
        // The child replaces itself with a long sleep. _exit(127) ends it at once if exec fails,
        // without running the parent's exit handlers.
        pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // Kills and reaps only a child that endedBy has not already reaped, so a recycled pid is never
    // signalled.
    ~Child() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // kill(pid, 0) still succeeds on a zombie, so exited() is needed to tell a dead but unreaped
    // child apart.
    bool alive() const { return !reaped && ::kill(pid, 0) == 0 && !exited(); }
    // The signal that ended it, once it has ended within the time limit.
    std::optional<int> endedBy(std::chrono::seconds limit = std::chrono::seconds(10)) {
        // Polls every 10 ms until the limit. A normal exit returns 0, a timeout returns nullopt,
        // and a reap marks the child so the destructor leaves it alone.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                reaped = true;
                return WIFSIGNALED(status) ? std::optional<int>(WTERMSIG(status)) : std::optional<int>(0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    bool exited() const {
        siginfo_t info{};
        // WNOWAIT only peeks at the exit, leaving the zombie for endedBy to reap.
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    }
    bool reaped = false;
};

struct WorkspaceFixture {
    FixtureApplicationScopes scopes;
    // The workspace acts for the current uid only. Per the later test's note, the final interval
    // gives the watcher a refresh of its own every 100 ms, while zero leaves refresh to the
    // caller.
    LinuxWorkspace workspace{"/proc", "/sys/fs/cgroup", {::getuid()}, scopes, {}, std::chrono::milliseconds(100)};
};

TEST(LinuxWorkspace, TerminatesAConfirmedProcessAndItIsGone) {
    WorkspaceFixture f;
    Child child;
    const auto identity = f.workspace.identify(child.pid);
    ASSERT_TRUE(identity);
    // false sends SIGTERM and true sends SIGKILL. Once the child has been reaped, nothing matches
    // the identity and the result is gone.
    EXPECT_EQ(f.workspace.signalProcess(*identity, false), SignalResult::sent);
    EXPECT_EQ(child.endedBy(), SIGTERM);
    EXPECT_EQ(f.workspace.signalProcess(*identity, true), SignalResult::gone) << "nothing left to signal";
}

TEST(LinuxWorkspace, RefusesAReusedPidPidOneAndAnotherUsersProcess) {
    WorkspaceFixture f;
    Child child;
    const auto identity = f.workspace.identify(child.pid);
    ASSERT_TRUE(identity);
    // The pid now names a process that started at another time.
    EXPECT_EQ(f.workspace.signalProcess({child.pid, identity->startTicks + 1}, true), SignalResult::gone);
    if (const auto init = f.workspace.identify(1)) {
        EXPECT_EQ(f.workspace.signalProcess(*init, false), SignalResult::refused);
    }
    EXPECT_EQ(f.workspace.signalProcess({0, 0}, true), SignalResult::gone);
    // The test process itself is refused, as is pid 1 when it can be identified.
    EXPECT_EQ(f.workspace.signalProcess({::getpid(), f.workspace.identify(::getpid())->startTicks}, false),
              SignalResult::refused);

    // To a workspace of another user, our child is someone else's process.
    LinuxWorkspace other("/proc", "/sys/fs/cgroup", {::getuid() + 1}, f.scopes);
    EXPECT_EQ(other.signalProcess(*identity, true), SignalResult::refused);
    // The short wait gives a wrongly sent signal time to land before alive() is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(child.alive());

    // Run by one account for a desktop of another, both accounts' processes are the user's.
    LinuxWorkspace both("/proc", "/sys/fs/cgroup", {::getuid() + 1, ::getuid()}, f.scopes);
    EXPECT_EQ(both.signalProcess(*identity, true), SignalResult::sent);
    EXPECT_EQ(child.endedBy(), SIGKILL);
}

TEST(LinuxWorkspace, ProtectedSessionProcesses) {
    for (const char* name : {"systemd", "Xwayland", "Xorg", "gnome-shell", "kwin_wayland", "dbus-daemon",
                             "pipewire", "wireplumber", "pulseaudio", "plasmashell"})
        EXPECT_TRUE(LinuxWorkspace::isProtectedProcessName(name)) << name;
    // Matching is on the exact name: "systemd-helper" is not protected because it starts with
    // "systemd", and an empty name is not protected either.
    for (const char* name : {"sleep", "firefox", "systemd-helper", ""})
        EXPECT_FALSE(LinuxWorkspace::isProtectedProcessName(name)) << name;
}

TEST(LinuxWorkspace, TellsPromptlyWhenAnApplicationEnds) {
    WorkspaceFixture f;
    Child child;
    f.scopes.applications = {{child.pid, "org.example.Sleeper", std::nullopt}};
    const auto apps = f.workspace.runningApplications();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].processes.front().pid, child.pid);
    EXPECT_EQ(apps[0].name, "org.example.Sleeper") << "named by its identifier without a name source";

    std::mutex m;
    std::condition_variable cv;
    std::vector<Workspace::Ended> ended;
    // The returned subscription is held in sub for the whole test while the callback records each
    // end under the mutex.
    auto sub = f.workspace.onApplicationEnded([&](const Workspace::Ended& e) {
        std::lock_guard lock(m);
        ended.push_back(e);
        cv.notify_all();
    });
    ASSERT_EQ(f.workspace.terminate(apps[0]), SignalResult::sent);
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !ended.empty(); }));
    // With no name source both fields of Ended are the bundle identifier.
    EXPECT_EQ(ended[0], (Workspace::Ended{"org.example.Sleeper", "org.example.Sleeper"}));
}

// Without a refresh of its own the watcher takes new applications from
// refresh() (the caller's timer) and still tells their end at once.
TEST(LinuxWorkspace, WatchesAnApplicationFoundByACallersRefresh) {
    FixtureApplicationScopes scopes;
    // A zero interval means only the refresh call on the next lines can pick up the new child.
    LinuxWorkspace workspace{"/proc", "/sys/fs/cgroup", {::getuid()}, scopes, {}, std::chrono::milliseconds::zero()};
    std::mutex m;
    std::condition_variable cv;
    std::vector<Workspace::Ended> ended;
    auto sub = workspace.onApplicationEnded([&](const Workspace::Ended& e) {
        std::lock_guard lock(m);
        ended.push_back(e);
        cv.notify_all();
    });
    Child child; // appears after the watching began
    scopes.applications = {{child.pid, "org.example.Late", std::nullopt}};
    workspace.refresh();
    ::kill(child.pid, SIGKILL);
    std::unique_lock lock(m);
    // The limit is longer here, as discovery depends on the single explicit refresh.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0].bundleIdentifier, "org.example.Late");
}

} // namespace
} // namespace vantorel
