/*
 * Samples a copied recorded /proc tree, with recorded cgroup and desktop-entry trees, through the
 * real Linux sources and no package meter. After a baseline fetch, ticks are added to three
 * processes and a second fetch 9 s later is checked for energies, owners, paths and system flags.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "TreeCopy.h"
#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/sensors/SystemUsageProvider.h"

using namespace vantorel;

TEST(SystemUsageProviderOnRecordedTree, OwnersPathsAndSums) {
    const std::string fixtures = VANTOREL_FIXTURES;
    TreeCopy proc("proc/desktop");
    LinuxProcessTable table(proc.path(), 100);
    LinuxApplicationScopes scopes(proc.path(), fixtures + "/cgroup/desktop", 1000,
                                  {fixtures + "/xdg/desktop/user", fixtures + "/xdg/desktop/flatpak",
                                   fixtures + "/xdg/desktop/system"});
    LinuxCgroupCoalitions coalitions(proc.path(), fixtures + "/cgroup/desktop");
    // With the coalition clock set far ahead, every cgroup counts as older than the interval.
    coalitions.setNowForTesting(std::numeric_limits<std::int64_t>::max() / 2);  // every group is old
    LinuxDrmGPUUsage gpu(proc.path(), fixtures + "/sys/rapl");
    SystemUsageProvider provider({table, scopes, coalitions, gpu, nullptr, {1000}});

    const auto t0 = Instant::fromMillis((1'740'787'200 + 7200) * 1000LL);
    const auto id = Uuid::random();
    // Two hours after the recorded boot time of 1740787200, so every recorded process has already
    // started.
    ASSERT_FALSE(provider.fetch(t0, id));
    proc.addTicks(401, 100);  // 1 s of CPU
    proc.addTicks(100, 10);   // "a) b"
    proc.addTicks(200, 5);    // the daemon whose exe is unreadable
    const auto f = provider.fetch(t0.addingSeconds(9), id);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->usage.coalitionMeasured);

    std::map<std::int32_t, ProcessUsageSnapshot> p;
    std::uint64_t sum = 0;
    for (const auto& s : f->processes) {
        p.emplace(s.pid, s);
        sum += s.energyNJ;
    }
    EXPECT_EQ(sum, f->usage.activityNJ);
    // Pid 300 is listed but its files cannot be read, so it gets no snapshot.
    EXPECT_FALSE(p.contains(300));

    ASSERT_TRUE(p.contains(401));
    // 100 ticks at 100 per second is 1 s of CPU; with no meter the constant of 4 W gives
    // 4,000,000,000 nJ.
    EXPECT_EQ(p.at(401).energyNJ, 4'000'000'000u);  // 1 CPU-second at 4 W
    EXPECT_EQ(p.at(401).ppid, 400);
    EXPECT_EQ(p.at(401).ownerPath, fixtures + "/xdg/desktop/user/applications/firefox.desktop");
    EXPECT_EQ(p.at(401).ownerBundleID, "firefox");
    EXPECT_FALSE(p.at(401).isSystem);

    ASSERT_TRUE(p.contains(100));
    EXPECT_EQ(p.at(100).path, "/usr/bin/weird tool");
    EXPECT_EQ(p.at(100).bundleID, "org.gnome.Terminal");
    EXPECT_EQ(p.at(100).ownerPath, fixtures + "/xdg/desktop/system/applications/org.gnome.Terminal.desktop");
    EXPECT_EQ(p.at(100).ownerBundleID, "org.gnome.Terminal");

    ASSERT_TRUE(p.contains(200));
    EXPECT_EQ(p.at(200).path, "/usr/lib/foo/daemon");
    EXPECT_TRUE(p.at(200).isSystem);  // root, its own responsible process
    // 5 ticks is 50 ms, and 50 ms at 4 W is 200,000,000 nJ.
    EXPECT_EQ(p.at(200).energyNJ, 200'000'000u);
}
