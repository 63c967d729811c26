/*
 * Runs the real SystemUsageProvider against the live /proc and /sys of the machine running the
 * test, with a forked child that spins on one CPU. Two fetches about 2.5 s apart produce one
 * sample: the first lays the baseline and the second reports it. The child's CPU time comes from
 * its kernel per-process clock. It brackets the child's reported energy once that energy is turned
 * back into seconds through the coefficient in use, while the per-process energies must add up to
 * the sample's activity total.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "core/platform/linux/DesktopEntryIndex.h"
#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/LinuxRaplEnergyReport.h"
#include "core/sensors/SystemUsageProvider.h"

using namespace vantorel;

namespace {

// A child that burns one CPU until it is killed.
class BusyChild {
public:
    // Only the child sees pid_ 0, and it loops for ever, so only the parent ever returns from the
    // constructor; a failed fork leaves pid_ at -1, which the test's ASSERT_GT catches.
    BusyChild() {
        pid_ = ::fork();
        if (pid_ == 0) {
            volatile std::uint64_t x = 0;
            for (;;) x = x + 1;
        }
    }
    // Killing with SIGKILL and then reaping with waitpid leaves no zombie; nothing is done when
    // the fork failed.
    ~BusyChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The child's CPU time from the kernel's per-process clock, a source
    // independent of /proc/<pid>/stat.
    double cpuSeconds() const {
        clockid_t clock;
        timespec ts{};
        // Returns -1 when the child's clock cannot be had, which the check on c0 turns into a
        // failure.
        if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &ts) != 0) return -1;
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }

private:
    pid_t pid_ = -1;
};

} // namespace

TEST(SystemUsageProviderOnThisMachine, ABusyChildGetsItsCPUTimesTheCoefficient) {
    LinuxProcessTable table;
    LinuxApplicationScopes scopes("/proc", LinuxCgroupCoalitions::defaultCgroupRoot(), ::getuid(),
                                  DesktopEntryIndex::defaultDataDirs());
    LinuxCgroupCoalitions coalitions("/proc", LinuxCgroupCoalitions::defaultCgroupRoot());
    LinuxDrmGPUUsage gpu("/proc", "/sys");
    LinuxRaplEnergyReport rapl("/sys");
    SystemUsageProvider provider({table, scopes, coalitions, gpu, &rapl, {::getuid()}});

    BusyChild child;
    ASSERT_GT(child.pid(), 0);
    const auto id = Uuid::random();
    const auto start = std::chrono::steady_clock::now();
    // c0 and c1 bracket the baseline fetch and c2 and c3 the second one, so the time the child
    // surely ran between the samples is at least c2 - c1 and at most c3 - c0.
    const double c0 = child.cpuSeconds();
    const auto t0 = Instant::fromTimePoint(std::chrono::system_clock::now());
    ASSERT_FALSE(provider.fetch(t0, id));
    const double c1 = child.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const double c2 = child.cpuSeconds();
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto t1 = Instant::fromTimePoint(std::chrono::system_clock::now());
    const auto f = provider.fetch(t1, id);
    const double c3 = child.cpuSeconds();
    ASSERT_TRUE(f);
    ASSERT_GE(c0, 0.0);
    EXPECT_NEAR(f->interval, elapsed, 0.2);

    std::uint64_t sum = 0;
    const ProcessUsageSnapshot* busy = nullptr;
    for (const auto& p : f->processes) {
        sum += p.energyNJ;
        EXPECT_NE(p.pid, 0);
        if (p.pid == child.pid()) busy = &p;
    }
    EXPECT_EQ(sum, f->usage.activityNJ);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->ppid, ::getpid());
    // The child is a fork without exec, so its executable is the test binary itself.
    EXPECT_EQ(busy->path, table.executablePath(::getpid()));

    // Back to CPU seconds through the coefficient in use: what the kernel's
    // clock says the child ran between the two samples, within the 10 ms
    // ticks of /proc (the machine is shared, so not necessarily all of it).
    const double cpuSeconds = static_cast<double>(busy->energyNJ) / provider.energyModel().wattsPerCPU() / 1e9;
    EXPECT_GE(cpuSeconds, c2 - c1 - 0.025);
    EXPECT_LE(cpuSeconds, c3 - c0 + 0.025);
    EXPECT_LE(cpuSeconds, f->interval + 0.025);
    EXPECT_GT(cpuSeconds, 0.0);
    const double watts = static_cast<double>(busy->energyNJ) / 1e9 / f->interval;
    // One spinning thread can use at most one CPU, so its power must stay under the model's
    // per-CPU ceiling.
    EXPECT_LT(watts, CpuEnergyModel::maxWattsPerCPU);
    RecordProperty("childWatts", std::to_string(watts));
    RecordProperty("processesReported", std::to_string(f->processes.size()));
}
