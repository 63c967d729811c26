/*
 * Runs a real quit end to end on this machine: a forked sleeping child is offered to the quit flow
 * as a group with no application identifier. The test checks that the flow asks for confirmation
 * before signalling and sends SIGTERM only after the yes. It then measures for two minutes of
 * virtual time and stores one receipt sample. The fixture's battery, clock and queues drive the
 * measurement, while the live workspace and process probe read /proc and the cgroup tree to find
 * the child.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/linux/LinuxProcessProbe.h"
#include "core/platform/linux/LinuxWorkspace.h"
#include "core/sensors/AppLiveness.h"
#include "core/viewmodel/QuitFlowModel.h"
#include "QuitFixture.h"

using namespace vantorel;

namespace {

// A throwaway child standing for an application without an identifier. A
// thread reaps it as soon as it ends, so it leaves no zombie behind that
// would still answer to its pid.
struct Child {
    pid_t pid = -1;
    // Stays -1 while the child lives, then holds the terminating signal, or 0 for a normal exit;
    // the reaper thread writes it and the test thread polls it, hence atomic.
    std::atomic<int> endedBy{-1};
    std::thread reaper;
    Child() {
        pid = ::fork();
        // In the child, exec turns it into sleep 600; _exit(127) runs only if exec fails, so the
        // child never returns into the test.
        if (pid == 0) {
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        reaper = std::thread([this] {
            int status = 0;
            // waitpid blocks until the child ends, and WIFSIGNALED separates a kill from a normal
            // exit.
            if (::waitpid(pid, &status, 0) == pid) endedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        });
    }
    ~Child() {
        // If the test stopped before signalling, the child is killed so the reaper's waitpid
        // returns and join cannot hang.
        if (endedBy < 0) ::kill(pid, SIGKILL);
        reaper.join();
    }
    // Polls every 5 ms until the reaper records an end or the limit (10 s by default) passes.
    bool waitEnded(std::chrono::seconds limit = std::chrono::seconds(10)) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (endedBy < 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return endedBy >= 0;
    }
};

TEST(QuitFlowOnMachine, ConfirmQuitMeasureAndStoreTheReceipt) {
    test::QuitFixture f;
    Child child;
    ASSERT_GT(child.pid, 0);

    FixtureApplicationScopes scopes; // the child belongs to no application
    LinuxProcessProbe probe;
    LinuxWorkspace workspace{"/proc", "/sys/fs/cgroup", {::getuid()}, scopes};
    AppTerminationService termination{workspace, ::getpid()};
    auto dependencies = f.dependencies();
    // Liveness goes through AppLiveness with the real probe, so the measurement sees the child's
    // pid actually vanish.
    dependencies.isRunning = [&](const std::vector<std::string>& ids, const std::vector<std::int32_t>& pids) {
        return AppLiveness::isRunning(ids, pids, scopes, probe);
    };
    QuitReceiptMeasurement measurement{dependencies};

    ConsumptionViewModel list;
    ConsumptionViewModel::Group g;
    g.id = "sleeper";
    g.name = "sleep";
    g.pids = {child.pid};
    // As the sampler saw it: pid and start time.
    const auto sampled = workspace.identify(child.pid);
    ASSERT_TRUE(sampled);
    g.identities = {*sampled};
    g.equivalentMinutes = 20;
    g.watts = 1.2;
    g.isRunning = true;
    list.kind = ConsumptionViewModel::Kind::makeGrouped({g});

    QuitFlowModel flow{{.consumption = [&] { return list; },
                        .termination = termination,
                        .workspace = workspace,
                        .identify = [&](std::int32_t pid) { return workspace.identify(pid); },
                        .measurement = measurement,
                        .clock = f.clock,
                        .queue = f.queue,
                        .main = f.main}};

    f.battery(10, 50);
    flow.quitGroup("sleeper", false);
    f.settle();
    // A group without bundle identifiers leads to a confirmation step naming the group, and
    // nothing is signalled yet.
    ASSERT_EQ(flow.quitFlow(), QuitFlow::confirmSignal("sleep"));
    EXPECT_EQ(child.endedBy, -1) << "nothing signalled before the yes";

    const Instant exitAt = f.now();
    flow.confirmSignalQuit();
    f.settle();
    ASSERT_TRUE(child.waitEnded());
    EXPECT_EQ(child.endedBy, SIGTERM);
    EXPECT_TRUE(measurement.isBusy());
    EXPECT_FALSE(flow.quitFlow()) << "measuring: nothing new on show yet";

    f.battery(9, 50);
    // 119 virtual seconds store nothing; the 120th closes the two-minute window.
    f.run(119);
    EXPECT_TRUE(f.samples().empty());
    f.run(1);

    ASSERT_TRUE(flow.quitFlow());
    EXPECT_EQ(flow.quitFlow()->kind, QuitFlow::Kind::measured);
    const auto receipt = *flow.quitFlow()->receipt;
    // 50 Wh lasts 300 min at 10 W and 333.3 min at 9 W; the difference truncates to 33, and the
    // drop is 1 W.
    EXPECT_EQ(receipt.minutesGained, 33);
    EXPECT_DOUBLE_EQ(receipt.deltaWatts, 1);
    EXPECT_EQ(receipt.promisedMinutes, 20);

    const auto stored = f.samples();
    ASSERT_EQ(stored.size(), 1u);
    // Without a bundle identifier, the sample key is built from the exit time and the group name.
    EXPECT_EQ(stored[0].id, QuitReceiptSample::makeID(exitAt, "sleep"));
    EXPECT_EQ(stored[0].trigger, "manual");
    EXPECT_EQ(stored[0].outcome, "measured");
    EXPECT_FALSE(stored[0].bundleID);
    EXPECT_EQ(stored[0].promisedMinutes, std::optional<double>(20));
    EXPECT_EQ(stored[0].postWatts, std::optional<double>(9));
}

} // namespace
