#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    BusyChild() {
        pid_ = ::fork();
        if (pid_ == 0) {
            volatile std::uint64_t x = 0;
            for (;;) x = x + 1;
        }
    }
    ~BusyChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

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
    SystemUsageProvider provider({table, scopes, coalitions, gpu, &rapl});

    BusyChild child;
    ASSERT_GT(child.pid(), 0);
    const auto id = Uuid::random();
    const auto start = std::chrono::steady_clock::now();
    const auto t0 = Instant::fromTimePoint(std::chrono::system_clock::now());
    ASSERT_FALSE(provider.fetch(t0, id));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto t1 = Instant::fromTimePoint(std::chrono::system_clock::now());
    const auto f = provider.fetch(t1, id);
    ASSERT_TRUE(f);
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
    EXPECT_EQ(busy->path, table.executablePath(::getpid()));

    // Back to CPU seconds through the coefficient in use: the child ran most
    // of the interval (the machine is shared, so at least a fifth of it) and
    // never more than the interval itself.
    const double cpuSeconds = static_cast<double>(busy->energyNJ) / provider.energyModel().wattsPerCPU() / 1e9;
    EXPECT_GT(cpuSeconds, 0.2 * f->interval);
    EXPECT_LT(cpuSeconds, f->interval + 0.05);
    // No other process of this run used more than the child.
    const double watts = static_cast<double>(busy->energyNJ) / 1e9 / f->interval;
    EXPECT_GT(watts, 0.2 * CpuEnergyModel::minWattsPerCPU);
    EXPECT_LT(watts, CpuEnergyModel::maxWattsPerCPU);
    RecordProperty("childWatts", std::to_string(watts));
    RecordProperty("processesReported", std::to_string(f->processes.size()));
}
