/*
 * Checks how systemd unit names are parsed into candidate application IDs. Also checks how
 * LinuxApplicationScopes turns recorded /proc and cgroup trees plus desktop-entry directories into
 * running applications, and into the pid responsible for a given process. Only scopes of the given
 * user count. A desktop file, when one is found, supplies the bundle path.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/SystemdAppUnit.h"

using namespace vantorel;

namespace {
// Root of the recorded trees, given to the build as VANTOREL_FIXTURES.
const std::string fixtures = VANTOREL_FIXTURES;
} // namespace

TEST(SystemdAppUnit, UnitNames) {
    struct Case {
        std::string unit;
        std::vector<std::string> ids;
        bool flatpak;
    };
    // The order of candidateIDs is compared: the bare ID comes first, then the ID with its
    // launcher word ("gnome-", "flatpak-"). A "\x2d" escape reads as "-", the instance after the
    // last "-" or after "@" is dropped, and only the flatpak launcher sets flatpak.
    const Case cases[] = {
        {"app-gnome-firefox-400.scope", {"firefox", "gnome-firefox"}, false},
        {"app-gnome-org.gnome.Terminal-2345.scope", {"org.gnome.Terminal", "gnome-org.gnome.Terminal"}, false},
        {"app-flatpak-org.example.Editor-77.scope", {"org.example.Editor", "flatpak-org.example.Editor"}, true},
        {"app-org.kde.konsole-3f2a1b.scope", {"org.kde.konsole"}, false},
        {"app-gnome-google\\x2dchrome-9.scope", {"google-chrome", "gnome-google-chrome"}, false},
        {"app-org.kde.dolphin@1a2b.service", {"org.kde.dolphin"}, false},
        {"app-gnome-org.gnome.Nautilus@autostart.service", {"org.gnome.Nautilus", "gnome-org.gnome.Nautilus"}, false},
    };
    for (const auto& c : cases) {
        const auto u = SystemdAppUnit::parse(c.unit);
        ASSERT_TRUE(u) << c.unit;
        EXPECT_EQ(u->candidateIDs, c.ids) << c.unit;
        EXPECT_EQ(u->flatpak, c.flatpak) << c.unit;
    }
    // None of these parses: each lacks the "app-" prefix, a name, or an instance part after the
    // name.
    for (const auto& other : std::vector<std::string>{"app.slice", "session-2.scope", "vte-spawn-1c0ffee.scope", "app-.scope",
                                    "app-firefox.scope", "dbus.service", "app-x-.scope"}) {
        EXPECT_FALSE(SystemdAppUnit::parse(other)) << other;
    }
}

TEST(LinuxApplicationScopes, ApplicationsAndResponsibleProcessesFromRecordedScopes) {
    // The arguments are the /proc root, the cgroup root, the user ID whose session is read, and
    // the directories searched for desktop entries, listed user, flatpak, system.
    LinuxApplicationScopes scopes(fixtures + "/proc/desktop", fixtures + "/cgroup/desktop", 1000,
                                  {fixtures + "/xdg/desktop/user", fixtures + "/xdg/desktop/flatpak",
                                   fixtures + "/xdg/desktop/system"});
    auto apps = scopes.runningApplications();
    // The order of the result is not relied on; sorting by pid makes the index comparisons stable.
    std::sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0], (RunningApplication{100, "org.gnome.Terminal",
                                           fixtures + "/xdg/desktop/system/applications/org.gnome.Terminal.desktop"}));
    EXPECT_EQ(apps[1], (RunningApplication{400, "firefox", fixtures + "/xdg/desktop/user/applications/firefox.desktop"}));
    // Flatpak: the sandbox's outermost process leads the scope.
    EXPECT_EQ(apps[2], (RunningApplication{500, "org.example.Editor",
                                           fixtures + "/xdg/desktop/flatpak/applications/org.example.Editor.desktop"}));

    // A helper pid maps to the pid leading its scope, and a leader maps to itself.
    EXPECT_EQ(scopes.responsiblePID(401), 400);
    EXPECT_EQ(scopes.responsiblePID(400), 400);
    EXPECT_EQ(scopes.responsiblePID(501), 500);
    EXPECT_FALSE(scopes.responsiblePID(200));  // a system service, no application
    EXPECT_FALSE(scopes.responsiblePID(300));  // gone
}

TEST(LinuxApplicationScopes, WithoutDesktopFileTheIdStillNamesTheApplication) {
    // With no directories to search, no bundle path can be found.
    LinuxApplicationScopes scopes(fixtures + "/proc/desktop", fixtures + "/cgroup/desktop", 1000, {});
    auto apps = scopes.runningApplications();
    ASSERT_EQ(apps.size(), 3u);
    for (const auto& a : apps) EXPECT_FALSE(a.bundlePath);
    EXPECT_TRUE(std::any_of(apps.begin(), apps.end(), [](const auto& a) { return a.bundleIdentifier == "firefox"; }));
    // Another user's session is not ours.
    LinuxApplicationScopes other(fixtures + "/proc/desktop", fixtures + "/cgroup/desktop", 1001, {});
    EXPECT_TRUE(other.runningApplications().empty());
}
