// The running program's cost on a desktop, measured from outside for two
// minutes: the real executable on the scripted battery, with a notification
// server and a tray host on a private bus, the popover closed. What is
// asserted does not depend on the machine's load or on the sanitizers: how
// often each thread wakes, how many threads there are and how many
// descriptors stay open. The figures are printed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <iostream>

#include "support/ProgramCost.h"
#include "support/QtTestApp.h"

using namespace vantorel;
using namespace vantorel::scripted;

namespace {

// The loop ticks every 10 s; each tick wakes the loop's queue and, for the
// icon and the alerts, the main thread once. A thread that polls wakes far
// more often than this.
constexpr double maxWakeupsPerThread = 0.5;
constexpr double maxWakeups = 2.0;
// Ours: main, timers, the loop, the store's readers and the alerts; Qt's:
// D-Bus and X11 event threads.
constexpr std::size_t maxThreads = 12;
// Besides the kept process files: bus, X connection, store, logs, timers.
constexpr int maxOtherDescriptors = 64;

} // namespace

TEST(ProgramCost, WakesOnlyForWorkWithTheTrayAndNotificationsOnABus) {
    std::string why;
    if (!canBindOverSys(why)) GTEST_SKIP() << "skipped: " << why << " (needs root or a user namespace)";
    vantorel::testing::ensureApp();
    char tmpl[] = "/tmp/vantorel-cost-XXXXXX";
    const Home home{::mkdtemp(tmpl)};
    fs::create_directories(home.dir / "run");
    ::chmod((home.dir / "run").c_str(), 0700);
    ScriptedBattery battery(home.supplies());
    cost::Desktop desktop(home.dir);
    if (!desktop.missing.empty())
        GTEST_SKIP() << "skipped: " << desktop.missing << " is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(desktop.ok) << "the bus or the X server did not start";
    for (int i = 0; i < 100 && !desktop.hasNames(); ++i) desktop.wait(std::chrono::milliseconds(200));
    ASSERT_TRUE(desktop.hasNames()) << "no tray host or notification server on the bus";

    const pid_t pid = launch(home, 1, VANTOREL_EXECUTABLE, desktop.environment);
    ASSERT_GT(pid, 0);
    const std::shared_ptr<void> stop(nullptr, [pid](void*) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    });
    // Start-up is not the steady cost.
    desktop.wait(std::chrono::seconds(15));
    const auto report = cost::measure(pid, std::chrono::seconds(105), [&](auto span) { desktop.wait(span); });
    std::cout << "tray host: " << desktop.host << "\n" << report.text() << std::flush;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended:\n" << readAll(home.log(1));
    const std::string log = readAll(home.log(1));
    EXPECT_NE(log.find("first battery reading"), std::string::npos) << log;

    EXPECT_LE(report.threads.size(), maxThreads);
    for (const auto& t : report.threads)
        EXPECT_LE(t.wakeupsPerSecond, maxWakeupsPerThread) << "thread " << t.tid << " (" << t.name << ")";
    EXPECT_LE(report.wakeupsPerSecond(), maxWakeups);
    EXPECT_LE(report.descriptors.total - report.descriptors.processFiles, maxOtherDescriptors);
    std::error_code ec;
    fs::remove_all(home.dir, ec);
}
