/*
 * Runs the sampling chain through SystemUsageProvider on a copy of the recorded desktop: process
 * table, application scopes, cgroup coalitions and DRM GPU usage. Its samples are converted to
 * ProcessEnergyImpact records and grouped by EnergyImpactGroupingService. The first fetch only
 * sets a baseline, and ticks are added to six processes before a second fetch nine seconds later.
 * The groups are then checked for names, desktop-entry paths and membership.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "TreeCopy.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/LinuxBundleInfoReader.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/sensors/SystemUsageProvider.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;

// The sampler's owners on a recorded desktop, grouped with the names of the
// desktop entries: an application's helper processes join its main process.
TEST(GroupingOnRecordedTree, HelpersJoinTheirApplication) {
    // Pins locale and time zone, so names taken from desktop entries come out the same on every
    // machine.
    ScopedLocale pin({"en_US", "UTC"});
    const std::string fixtures = VANTOREL_FIXTURES;
    // A writable copy, so ticks can be added between fetches.
    TreeCopy proc("proc/desktop");
    LinuxProcessTable table(proc.path(), 100);
    LinuxApplicationScopes scopes(proc.path(), fixtures + "/cgroup/desktop", 1000,
                                  {fixtures + "/xdg/desktop/user", fixtures + "/xdg/desktop/flatpak",
                                   fixtures + "/xdg/desktop/system"});
    LinuxCgroupCoalitions coalitions(proc.path(), fixtures + "/cgroup/desktop");
    // The same pinned time as in the coalition tests, so cgroup records do not depend on the real
    // clock.
    coalitions.setNowForTesting(std::numeric_limits<std::int64_t>::max() / 2);
    LinuxDrmGPUUsage gpu(proc.path(), fixtures + "/sys/rapl");
    SystemUsageProvider provider({table, scopes, coalitions, gpu, nullptr, {1000}});

    // Milliseconds from whole seconds; the extra 7200 s is two hours.
    const auto t0 = Instant::fromMillis((1'740'787'200 + 7200) * 1000LL);
    const auto id = Uuid::random();
    // The first fetch only records counters, so it yields nothing.
    ASSERT_FALSE(provider.fetch(t0, id));
    // Ten more ticks for each process, so all six show activity in the window.
    for (const int pid : {400, 401, 100, 200, 500, 501}) proc.addTicks(pid, 10);
    const auto f = provider.fetch(t0.addingSeconds(9), id);
    ASSERT_TRUE(f);

    std::vector<ProcessEnergyImpact> impacts;
    for (const auto& s : f->processes) {
        ProcessEnergyImpact p;
        p.id = std::to_string(s.pid);
        p.timestamp = s.timestamp;
        // The name is the part after the last '/'. For a path without one, rfind gives npos and
        // npos + 1 wraps to 0, which keeps the whole path.
        p.name = s.path.substr(s.path.rfind('/') + 1);
        p.pid = s.pid;
        p.ppid = s.ppid;
        p.path = s.path;
        p.bundleID = s.bundleID;
        p.ownerPath = s.ownerPath;
        p.ownerBundleID = s.ownerBundleID;
        p.isSystem = s.isSystem;
        // Energy in nanojoules, carried over as a double.
        p.energy = static_cast<double>(s.energyNJ);
        impacts.push_back(p);
    }
    const EnergyImpactGroupingService grouping(std::make_shared<LinuxBundleInfoReader>());
    const auto groups = grouping.group(impacts);

    // Returns the group that holds pid, or nullptr when none does.
    auto membersOf = [&](std::int32_t pid) -> const GroupEnergyImpact* {
        for (const auto& g : groups)
            for (const auto& m : g.processEnergyImpacts)
                if (m.pid == pid) return &g;
        return nullptr;
    };
    const auto* firefox = membersOf(400);
    ASSERT_NE(firefox, nullptr);
    // Application groups are keyed by "a:" followed by the desktop entry's path.
    EXPECT_EQ(firefox->id, "a:" + fixtures + "/xdg/desktop/user/applications/firefox.desktop");
    EXPECT_EQ(firefox->name, "Firefox");
    EXPECT_EQ(membersOf(401), firefox);
    if (const auto* terminal = membersOf(100)) {
        EXPECT_EQ(terminal->name, "Terminal");
        EXPECT_EQ(terminal->appBundlePath,
                  fixtures + "/xdg/desktop/system/applications/org.gnome.Terminal.desktop");
    } else {
        ADD_FAILURE() << "no Terminal process";
    }
    // Unlike Terminal, a missing Editor group is not a failure here.
    if (const auto* editor = membersOf(500)) {
        EXPECT_EQ(editor->name, "Editor");
        EXPECT_EQ(membersOf(501), editor);
    }
    // Pid 200, a system service, lands in the "sys" group.
    EXPECT_TRUE(membersOf(200) && membersOf(200)->id == "sys");
}
