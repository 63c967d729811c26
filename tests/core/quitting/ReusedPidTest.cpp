// A process the sample saw ends and another one takes its pid: quitting what
// was sampled must signal nothing and say the application is gone. Pids are
// reused on demand only in a pid namespace of our own, so the test runs
// itself again as the first process of one (`unshare -pf --mount-proc`).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/alerts/NotificationActionHandler.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/linux/LinuxWorkspace.h"
#include "core/viewmodel/QuitFixture.h"
#include "core/viewmodel/QuitFlowModel.h"
#include "support/RealProcess.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// Set only in the environment of the re-run; its presence sends the test into the branch inside
// the namespace.
constexpr const char* insideMark = "VANTOREL_IN_PID_NAMESPACE";

struct Outcome {
    int status = -1;
    std::string output;
};

// This test again, alone, as pid 1 of a new pid namespace with its own /proc.
std::optional<Outcome> runInsidePidNamespace() {
    const std::string unshare = findProgram("unshare");
    if (unshare.empty()) return std::nullopt;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The filter makes the re-run execute this one test and nothing else.
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<std::string> env;
    // Copies the environment except the sharding variables. The compared lengths, 19 and 18, are
    // the lengths of those two prefixes.
    for (char** e = environ; *e; ++e) {
        // Our shard would filter the one case out.
        if (std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) == 0 || std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) == 0)
            continue;
        env.emplace_back(*e);
    }
    env.push_back(std::string(insideMark) + "=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv{unshare, "--pid", "--fork", "--mount-proc", "/proc/self/exe", filter};
    // /proc/self/exe is read by unshare's child: it names this program.
    char exe[4096] = {};
    // Replaces the placeholder argument with the resolved path when readlink succeeds. The zeroed
    // buffer, with one byte held back, keeps the result NUL-terminated.
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) > 0) argv[4] = exe;
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    int out[2];
    // With O_CLOEXEC the pipe ends do not leak into the child. The copies that dup2 makes on
    // stdout and stderr do not carry the flag, so the child keeps them.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, unshare.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    Outcome o;
    // Reading stops after 120 seconds at most. The one-second poll timeout lets the loop check
    // this deadline again even while no output arrives.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    pollfd p{out[0], POLLIN, 0};
    while (std::chrono::steady_clock::now() < until && ::poll(&p, 1, 1000) >= 0) {
        // A poll timeout with no event just loops back to check the deadline.
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const auto n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        o.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    ::waitpid(pid, &o.status, 0);
    return o;
}

// Clock ticks since boot, as /proc/<pid>/stat counts a process's start.
std::uint64_t ticksNow() {
    timespec t{};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    const auto hz = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    // Converts boot time into clock ticks, rounding the fraction down. For example, with hz 100
    // and 12.34 s since boot, this gives 1200 + 340000000 * 100 / 1000000000 = 1234.
    return static_cast<std::uint64_t>(t.tv_sec) * hz + static_cast<std::uint64_t>(t.tv_nsec) * hz / 1'000'000'000;
}

// A sampled process, ended; then an unrelated one under its pid.
struct ReusedPid {
    ProcessIdentity sampled{};
    pid_t successor = -1;

    ReusedPid() {
        const pid_t first = spawn({"/bin/sleep", "600"});
        // Reads the state again after the wait, so the start time comes from a successful read.
        const auto state = waitFor([&] { return procState(first).has_value(); }) ? procState(first) : std::nullopt;
        // If the first process could not be sampled, the constructor returns with successor still
        // -1, which the test's assertion catches.
        if (first <= 0 || !state) return;
        sampled = {first, state->startTicks};
        stop(first);
        // Started a clock tick later at least, so the start times differ.
        waitFor([&] { return ticksNow() > sampled.startTicks + 1; });
        for (int attempt = 0; attempt < 20 && successor < 0; ++attempt) {
            // Writing first - 1 to ns_last_pid makes the next fork in this namespace take first as
            // its pid. Up to 20 attempts are made, and any process that gets another pid is
            // stopped again.
            std::ofstream("/proc/sys/kernel/ns_last_pid") << (first - 1);
            const pid_t next = spawn({"/bin/sleep", "600"});
            if (next == first) successor = next;
            else stop(next);
        }
    }
    ~ReusedPid() { stop(successor); }
};

struct Path {
    const char* name;
    std::vector<std::string> bundleIDs; // none: bare processes, confirmed first
    bool fromNotification;
};

TEST(QuitReach, AReusedPidIsNeverSignalledAndTheApplicationIsGone) {
    // The outer run only starts the re-run inside a namespace and judges it by its exit status and
    // its gtest output.
    if (!std::getenv(insideMark)) {
        const auto inside = runInsidePidNamespace();
        if (!inside) GTEST_SKIP() << "unshare is missing: no private pid namespace";
        if (inside->output.find("unshare failed") != std::string::npos)
            GTEST_SKIP() << "a private pid namespace is not permitted here (CI runs as root): " << inside->output;
        EXPECT_TRUE(WIFEXITED(inside->status) && WEXITSTATUS(inside->status) == 0) << inside->output;
        // Confirms the inner run actually executed the test, rather than exiting 0 with the test
        // filtered out.
        EXPECT_NE(inside->output.find("[  PASSED  ] 1 test"), std::string::npos) << inside->output;
        return;
    }
    // Inside the namespace this process must be pid 1 and own the namespace's /proc, so that
    // ns_last_pid can be written.
    ASSERT_EQ(::getpid(), 1) << "the first process of the namespace";

    const Path paths[] = {
        {"bare processes through the list, confirmed", {}, false},
        {"an application that has exited, through the list", {"org.example.Gone"}, false},
        {"bare processes through the notification's Quit", {}, true},
        {"an application that has exited, through the notification's Quit", {"org.example.Gone"}, true},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        ReusedPid reused;
        ASSERT_GT(reused.successor, 0) << "the pid was not taken again";
        // The pid is the same but the start time differs, which is what lets an identity tell the
        // two processes apart.
        ASSERT_NE(procState(reused.successor)->startTicks, reused.sampled.startTicks);

        test::QuitFixture f;
        // Left empty, so no bundle identifier is running and named applications look as if they
        // have exited.
        FixtureApplicationScopes applications; // the application is no longer running
        LinuxWorkspace workspace("/proc", "/sys/fs/cgroup", {::getuid()}, applications);
        AppTerminationService termination(workspace, ::getpid());
        QuitReceiptMeasurement measurement(f.dependencies());
        ConsumptionViewModel list;
        ConsumptionViewModel::Group g;
        g.id = "sleeper";
        g.name = "Sleeper";
        g.bundleIDs = path.bundleIDs;
        g.pids = {reused.sampled.pid};
        // The group carries the stale pid together with its sampled identity; the identity is what
        // should reveal the pid was taken again.
        g.identities = {reused.sampled};
        g.isRunning = true;
        list.kind = ConsumptionViewModel::Kind::makeGrouped({g});
        // consumption returns a copy of the list each time it is called, so the flow always sees
        // the one group.
        QuitFlowModel flow({.consumption = [&] { return list; },
                            .termination = termination,
                            .workspace = workspace,
                            .identify = [&](std::int32_t pid) { return workspace.identify(pid); },
                            .measurement = measurement,
                            .clock = f.clock,
                            .queue = f.queue,
                            .main = f.main});
        int presented = 0;
        NotificationRouter router;
        NotificationActionHandler handler(
            router, nullptr, {},
            [&](const QuitTarget& target) { flow.quitNotified(target, [&] { ++presented; }); }, f.main);

        if (path.fromNotification) {
            NotificationCenter::Response response;
            response.actionIdentifier = NotificationActionHandler::quitAction;
            response.request.content.categoryIdentifier = NotificationActionHandler::drainCategory;
            // Built from the same group, so the notification path carries the same stale
            // identities as the list path.
            response.request.content.userInfo =
                NotificationActionHandler::drainInfo({g.name, g.id, g.bundleIDs, g.identities});
            handler.didReceive(response, {});
            f.settle();
            EXPECT_EQ(presented, 1) << "the outcome is shown where the user sees it";
        } else {
            flow.quitGroup("sleeper", false);
            f.settle();
            // Only groups without bundle identifiers ask for confirmation before signalling.
            if (path.bundleIDs.empty()) {
                ASSERT_EQ(flow.quitFlow(), QuitFlow::confirmSignal("Sleeper"));
                flow.confirmSignalQuit();
                f.settle();
            }
        }
        // Each path must end with the application reported as gone.
        EXPECT_EQ(flow.quitFlow(), QuitFlow::gone("Sleeper"));
        EXPECT_FALSE(measurement.isBusy()) << "nothing was quit, so nothing is measured";
        EXPECT_TRUE(running(reused.successor)) << "the process that took the pid was signalled";
    }
}

} // namespace
} // namespace vantorel
