// The program started as a desktop application (its process in an
// application scope) knows its own identifier everywhere the program's
// construction hands it: the hungry-application alert never names it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunningApp.h"
#include "core/alerts/AlertService.h"
#include "core/viewmodel/ContentViewModel.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

const std::string ownID = "org.example.Vantorel";

// A machine on which this test's own process runs in the application scope
// the desktop started it in.
void launchedAsAnApplication(const fs::path& root, VantorelApp::Environment& env) {
    const auto pid = std::to_string(::getpid());
    const auto uid = std::to_string(::getuid());
    const std::string scope = "user.slice/user-" + uid + ".slice/user@" + uid + ".service/app.slice/app-gnome-" + ownID +
                              "-" + pid + ".scope";
    fs::create_directories(root / "proc" / pid);
    std::ifstream self("/proc/self/stat");
    std::string stat;
    std::getline(self, stat);
    std::ofstream(root / "proc" / pid / "stat") << stat << "\n";
    std::ofstream(root / "proc" / pid / "cgroup") << "0::/" << scope << "\n";
    fs::create_directories(root / "cgroup" / scope);
    std::ofstream(root / "cgroup" / scope / "cgroup.procs") << pid << "\n";
    env.procRoot = root / "proc";
    env.cgroupRoot = root / "cgroup";
}

GroupHistoricalImpact group(std::string key, std::vector<std::string> bundleIDs, double minutes) {
    GroupHistoricalImpact g;
    g.name = key;
    g.key = std::move(key);
    g.bundleIDs = std::move(bundleIDs);
    g.savedMinutes = minutes;
    g.savedPctOfLife = 0.3;
    g.savingsTrusted = true;
    return g;
}

} // namespace

TEST(OwnApplication, TheHungryApplicationAlertNeverNamesTheProgramItself) {
    shelltest::TempDir machine;
    shelltest::RunningApp running(
        [&](VantorelApp::Environment& env, MemoryPreferences&) { launchedAsAnApplication(machine.path, env); });
    auto& app = *running.app;
    const auto known = app.contentViewModel().ownBundleID();
    ASSERT_TRUE(known);
    EXPECT_EQ(std::string(*known), ownID);

    // This program uses the most; the alert's choice falls on the next one.
    const auto own = group("a:vantorel", {ownID}, 90);
    const auto editor = group("a:editor", {"org.example.Editor"}, 40);
    const auto winner = app.alertService().notificationCandidate({own, editor});
    ASSERT_TRUE(winner);
    EXPECT_EQ(winner->key, editor.key);
    EXPECT_FALSE(app.alertService().notificationCandidate({own})) << "alone, it is no candidate either";
}
