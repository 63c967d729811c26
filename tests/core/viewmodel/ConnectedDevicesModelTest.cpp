/*
 * Tests SystemLinks and ConnectedDevicesModel. SystemLinks maps each link to a launch command for
 * the desktops named in a colon-separated desktop variable, offering it only when its program is
 * installed. ConnectedDevicesModel reads wireless devices on a serial queue, publishes them
 * through the main executor and remembers them in preferences for a limited time. FakeLauncher
 * decides installation from a set and records launches instead of running anything. DevicesFixture
 * wires the model to in-memory preferences, a manual executor and a test queue, so a read
 * completes in a set order.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/ConnectedDevicesModel.h"

using namespace vantorel;

namespace {

// Installed programs from a set; records every launch.
struct FakeLauncher final : LinkLauncher {
    std::set<std::string> installed;
    std::vector<std::vector<std::string>> launched;
    // A program counts as installed only when its exact path is in the set.
    bool isInstalled(const std::string& program) const override { return installed.count(program) > 0; }
    bool launch(const std::string& program, const std::vector<std::string>& arguments) override {
        // Records the program followed by its arguments as one line, so a whole command compares
        // at once; launching always reports success.
        std::vector<std::string> line{program};
        line.insert(line.end(), arguments.begin(), arguments.end());
        launched.push_back(line);
        return true;
    }
};

// Every settings program the desktop cases may ask for, plus the opener used for web pages.
const std::set<std::string> everyProgram = {"/usr/bin/gnome-control-center", "/usr/bin/systemsettings",
                                            "/usr/bin/cinnamon-settings", "/usr/bin/xfce4-power-manager-settings",
                                            "/usr/bin/mate-power-preferences", "/usr/bin/xdg-open"};

// Each known desktop maps to one program and its arguments, and a command is offered only when
// that program is installed. An unknown or empty desktop offers no battery page, and the home page
// always goes through the web opener.
TEST(SystemLinks, EachDesktopOpensItsOwnPageOrOffersNone) {
    using Command = SystemLinks::Command;
    const struct {
        const char* xdgCurrentDesktop;
        std::set<std::string> installed;
        std::optional<Command> battery;
    } cases[] = {
        {"GNOME", everyProgram, Command{"/usr/bin/gnome-control-center", {"power"}}},
        {"ubuntu:GNOME", everyProgram, Command{"/usr/bin/gnome-control-center", {"power"}}},
        {"KDE", everyProgram, Command{"/usr/bin/systemsettings", {"kcm_powerdevilprofilesconfig"}}},
        {"X-Cinnamon", everyProgram, Command{"/usr/bin/cinnamon-settings", {"power"}}},
        {"xfce", everyProgram, Command{"/usr/bin/xfce4-power-manager-settings", {}}},
        {"GNOME", {"/usr/bin/xdg-open"}, std::nullopt},
        {"sway", everyProgram, std::nullopt},
        {"", everyProgram, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdgCurrentDesktop);
        FakeLauncher launcher;
        launcher.installed = c.installed;
        SystemLinks links(launcher, SystemLinks::desktopsFrom(c.xdgCurrentDesktop));
        EXPECT_EQ(links.command(SystemLinks::Link::batterySettings), c.battery);
        EXPECT_FALSE(links.isAvailable(SystemLinks::Link::bluetoothPrivacySettings)) << "no such page on Linux";
        EXPECT_EQ(links.command(SystemLinks::Link::homePage),
                  (Command{"/usr/bin/xdg-open", {std::string(SystemLinks::homePageAddress)}}));
        // Opening an unavailable link launches nothing, and opening the battery page launches
        // exactly once when a command exists.
        links.open(SystemLinks::Link::bluetoothPrivacySettings);
        EXPECT_TRUE(launcher.launched.empty());
        links.open(SystemLinks::Link::batterySettings);
        EXPECT_EQ(launcher.launched.size(), c.battery ? 1u : 0u);
    }
    FakeLauncher bare;
    // Nothing is installed, so even the home page, which needs the web opener, is unavailable.
    SystemLinks nothing(bare, {"GNOME"});
    EXPECT_FALSE(nothing.isAvailable(SystemLinks::Link::homePage)) << "no xdg-open: no link";
    // Empty entries between and after the colons are dropped.
    EXPECT_EQ(SystemLinks::desktopsFrom("ubuntu::GNOME:"), (std::vector<std::string>{"ubuntu", "GNOME"}));
}

// The notification page may use a program of its own rather than the desktop's settings program.
// Each program is checked for installation on its own, and a desktop with no such page offers none
// even when a settings program is present.
TEST(SystemLinks, NotificationSettingsAndThePrivacyPageOpenWithFixedArguments) {
    using Command = SystemLinks::Command;
    const struct {
        const char* xdgCurrentDesktop;
        std::set<std::string> installed;
        std::optional<Command> notifications;
    } cases[] = {
        {"ubuntu:GNOME", {"/usr/bin/gnome-control-center"}, Command{"/usr/bin/gnome-control-center", {"notifications"}}},
        {"KDE", {"/usr/bin/systemsettings"}, Command{"/usr/bin/systemsettings", {"kcm_notifications"}}},
        {"X-Cinnamon", {"/usr/bin/cinnamon-settings"}, Command{"/usr/bin/cinnamon-settings", {"notifications"}}},
        {"XFCE", {"/usr/bin/xfce4-notifyd-config"}, Command{"/usr/bin/xfce4-notifyd-config", {}}},
        {"MATE", {"/usr/bin/mate-notification-properties"}, Command{"/usr/bin/mate-notification-properties", {}}},
        {"GNOME", {}, std::nullopt},       // the settings program is not installed
        {"sway", {"/usr/bin/gnome-control-center"}, std::nullopt}, // a desktop without such a page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdgCurrentDesktop);
        FakeLauncher launcher;
        launcher.installed = c.installed;
        SystemLinks links(launcher, SystemLinks::desktopsFrom(c.xdgCurrentDesktop));
        EXPECT_EQ(links.command(SystemLinks::Link::notificationSettings), c.notifications);
        links.open(SystemLinks::Link::notificationSettings);
        EXPECT_EQ(launcher.launched.size(), c.notifications ? 1u : 0u);
    }
    FakeLauncher launcher;
    launcher.installed = {"/usr/bin/xdg-open"};
    // With no desktop at all, the privacy policy needs only the web opener and launches it with a
    // fixed address as its one argument.
    SystemLinks links(launcher, {});
    links.open(SystemLinks::Link::privacyPolicy);
    EXPECT_EQ(launcher.launched,
              (std::vector<std::vector<std::string>>{{"/usr/bin/xdg-open", "https://vantorel.app/privacy"}}));
}

// A mouse whose name is made from its id, at the given percent.
WirelessDevice device(std::string id, std::int64_t percent) {
    WirelessDevice d;
    d.id = id;
    d.name = "Device " + id;
    d.percent = percent;
    d.kind = WirelessDevice::Kind::mouse;
    return d;
}

// readDevices counts each call and returns whatever connected holds at that moment.
// bluetoothAuthorization reads the field at call time, so a case may change either after
// construction.
struct DevicesFixture {
    MemoryPreferences prefs;
    WirelessDeviceMemory memory{prefs};
    BluetoothBatteryService bluetooth;
    AppSettings settings{prefs};
    FakeLauncher launcher;
    SystemLinks links{launcher, {"GNOME"}};
    ManualExecutor main;
    SerialQueue queue{"devices-test"};
    std::vector<WirelessDevice> connected;
    int reads = 0;
    BluetoothAuthorization authorization = BluetoothAuthorization::allowedAlways;
    ConnectedDevicesModel model{{.readDevices =
                                     [this] {
                                         ++reads;
                                         return connected;
                                     },
                                 .memory = memory,
                                 .bluetooth = bluetooth,
                                 .settings = settings,
                                 .bluetoothAuthorization = [this] { return authorization; },
                                 .links = links,
                                 .queue = queue,
                                 .main = main}};
    // The fixed base instant from which each test's day and week offsets are counted.
    Instant t0 = Instant::fromMillis(1'740'787'200'000);

    // Starts a read, waits for the queue to run it by syncing an empty task, then runs the main
    // executor's pending work, so results are published before the test looks.
    void open() {
        model.primeWirelessDevices();
        queue.sync([] {});
        main.drain();
    }
};

// A remembered device shows until 604800 s, seven days, have passed since it was last remembered:
// 604799 s still shows the keyboard, and 604800 s drops it.
TEST(ConnectedDevicesModel, RememberedDevicesShowForSevenDays) {
    DevicesFixture f;
    f.open();
    EXPECT_TRUE(f.model.wirelessDevices(f.t0).empty());
    f.model.rememberDevices(f.t0);
    EXPECT_FALSE(f.prefs.contains(WirelessDeviceMemory::kKey)) << "nothing to remember: memory untouched";

    f.connected = {device("mouse", 40), device("keys", 80)};
    f.open();
    // Both devices are stored with t0 as their time.
    f.model.rememberDevices(f.t0);

    // Read again a day later: the mouse at a new level; the keyboard is gone.
    f.connected = {device("mouse", 35)};
    f.open();
    const Instant day = f.t0.addingSeconds(86400);
    // The connected mouse comes first, with its fresh level, and the remembered keyboard follows.
    auto shown = f.model.wirelessDevices(day);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "mouse");
    EXPECT_EQ(shown[0].percent, 35) << "the current reading replaces the remembered one";
    EXPECT_EQ(shown[1].id, "keys");
    // Remembering again stamps the mouse with the later day, while the keyboard, not read now,
    // keeps t0.
    f.model.rememberDevices(day);

    f.connected = {};
    // With nothing connected, only the memory decides what is shown.
    f.open();
    const struct {
        double sinceStart;
        std::vector<std::string> ids;
    } cases[] = {
        {604799, {"mouse", "keys"}},
        {604800, {"mouse"}},          // the keyboard was last measured at t0
        {604800 + 86400, {}},         // and the mouse a day later
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        for (const auto& d : f.model.wirelessDevices(f.t0.addingSeconds(c.sinceStart))) ids.push_back(d.id);
        EXPECT_EQ(ids, c.ids) << c.sinceStart;
    }
}

// Two identical reads both reach readDevices, but only the first changes the published list and
// notifies. A one-percent change notifies again.
TEST(ConnectedDevicesModel, AnUnchangedReadNotifiesNobody) {
    DevicesFixture f;
    int notes = 0;
    // Each notification bumps the counter for as long as sub is held.
    auto sub = f.model.hidDevices().subscribe([&](const auto&) { ++notes; });
    f.connected = {device("mouse", 40)};
    f.open();
    f.open();
    EXPECT_EQ(f.reads, 2);
    EXPECT_EQ(notes, 1);
    f.connected[0].percent = 39;
    f.open();
    EXPECT_EQ(notes, 2);
}

// Denial needs both an opt-in and an authorization that is denied or restricted. Not determined or
// allowed is no denial, and without an opt-in nothing is denied.
TEST(ConnectedDevicesModel, BluetoothIsDeniedOnlyForOptedInHeadphones) {
    const struct {
        bool optedIn;
        BluetoothAuthorization authorization;
        bool denied;
    } cases[] = {
        {false, BluetoothAuthorization::denied, false},
        {false, BluetoothAuthorization::restricted, false},
        {true, BluetoothAuthorization::denied, true},
        {true, BluetoothAuthorization::restricted, true},
        {true, BluetoothAuthorization::notDetermined, false},
        {true, BluetoothAuthorization::allowedAlways, false},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, so an opt-in cannot carry over; authorization is set
        // afterwards and read through the fixture's callback.
        DevicesFixture f;
        if (c.optedIn) f.model.enableHeadphones();
        f.authorization = c.authorization;
        EXPECT_EQ(f.model.headphonesOptedIn(), c.optedIn);
        EXPECT_EQ(f.model.bluetoothDenied(), c.denied) << static_cast<int>(c.authorization);
    }
}

} // namespace
