#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "RunningApp.h"
#include "core/alerts/NotificationActionHandler.h"
#include "core/alerts/NotificationCenter.h"
#include "core/analytics/FunnelTracker.h"
#include "core/pipeline/PipelineService.h"
#include "core/platform/linux/ProcStat.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/DemoData.h"
#include "desktop/platform/FakeNotificationServer.h"
#include "desktop/platform/PrivateBus.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/shell/AppScenes.h"
#include "desktop/shell/TrayScene.h"

using namespace vantorel;
using shelltest::RunningApp;

namespace {

// What the start-up is made of, in the order it is built and started.
const std::vector<std::string> kSteps = {
    "PopoverVisibilityService", "NotificationRouter",   "AppSettings",
    "analytics setting",        "AnalyticsGate",        "UsageCounters",
    "FunnelTracker",            "AnalyticsConsent",     "UpdateService",
    "CrashReporter",            "AppDatabase",          "HousekeepingService",
    "AnnouncementService",      "LiveSampleService",    "FloorRegressionStore",
    "LiveBatteryService",       "PowerSourceService",   "SavingsService",
    "PulseReporter",            "SharedNotificationPolicy", "AlertService",
    "BatteryProvider",          "ManagedPowerProvider", "SystemUsageProvider",
    "PipelineService",          "PassiveReceiptService", "per-process counters",
    "ContentViewModel",         "MorningNightReporter", "SleepBoundaryRecorder",
    "NotificationActionHandler", "launch notes",        "notification categories",
    "start",
};

// Every text the widget and its children show.
std::vector<std::string> shownTexts(const QWidget& root) {
    std::vector<std::string> texts;
    for (const QWidget* w : root.findChildren<QWidget*>())
        if (w->isVisible() && !w->accessibleName().isEmpty()) texts.push_back(w->accessibleName().toStdString());
    return texts;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

} // namespace

// The start-up builds its services in one fixed order, and each step leaves
// what it is for behind it: the client identifier once the settings exist,
// the store file once the store is opened, the first launch once it is noted.
TEST(Startup, BuildsEveryServiceInItsOrder) {
    std::vector<std::pair<int, std::string>> steps;
    std::vector<bool> clientID, storeFile, launchNoted;
    std::filesystem::path store;
    MemoryPreferences* prefs = nullptr;
    {
        RunningApp running([&](VantorelApp::Environment& env, MemoryPreferences& p) {
            prefs = &p;
            store = env.storeFile;
            env.onStep = [&](int n, std::string_view name) {
                steps.emplace_back(n, std::string(name));
                clientID.push_back(prefs->getString(AppSettings::analyticsClientIDKey).has_value());
                storeFile.push_back(std::filesystem::exists(store));
                launchNoted.push_back(prefs->getInstant(FunnelTracker::firstLaunchAtKey).has_value());
            };
        });
        (void)running;
    }
    ASSERT_EQ(steps.size(), kSteps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(kSteps[i]);
        EXPECT_EQ(steps[i].first, static_cast<int>(i) + 1);
        EXPECT_EQ(steps[i].second, kSteps[i]);
        EXPECT_EQ(clientID[i], i + 1 >= 3) << "the settings make the client identifier";
        EXPECT_EQ(storeFile[i], i + 1 >= 11) << "the store opens its file";
        EXPECT_EQ(launchNoted[i], i + 1 >= 32) << "the launch is noted";
    }
}

// The two notification categories are registered with the real notification
// centre at start: a drain notification carries the Quit action, a night
// notification none, and the server's Quit reaches the program's handler.
TEST(Startup, RegistersTheNotificationCategoriesWithTheNotificationServer) {
    shelltest::ensureApp();
    vantorel::testing::PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "dbus-run-session is not available";
    const QString serverName = QStringLiteral("startup-server"), appName = QStringLiteral("startup-app");
    {
        auto serverBus = bus.connect(serverName);
        vantorel::testing::FakeNotificationServer server(serverBus, {QStringLiteral("actions")});
        RunningApp running([&](VantorelApp::Environment& env, MemoryPreferences&) {
            env.notificationBus = bus.connect(appName);
        });
        auto& app = *running.app;

        // Bare processes that still run (this test's own): quitting them
        // first asks the user, so nothing is signalled here.
        std::ifstream statFile("/proc/self/stat");
        std::string stat;
        std::getline(statFile, stat);
        const auto self = ProcStat::parse(stat);
        ASSERT_TRUE(self);
        auto& center = app.notificationCenter();
        center.add({"drain-1",
                    {"Editor is using a lot of battery", "Quit it to get time back.",
                     NotificationActionHandler::drainCategory,
                     NotificationActionHandler::drainInfo({"Editor", "editor", {}, {{self->pid, self->startTicks}}})}});
        center.add({"night-1", {"Your laptop slept", "It slept 8 hr.", "vantorel.night", {}}});
        ASSERT_TRUE(shelltest::pumpUntil([&] { return server.notifications.size() == 2; }, 5000));
        EXPECT_EQ(qdbus_cast<QStringList>(server.notifications[0].value(5)),
                  (QStringList{"default", "", "vantorel.quit", "Quit"}));
        EXPECT_EQ(qdbus_cast<QStringList>(server.notifications[1].value(5)), (QStringList{"default", ""}));

        server.emit("ActionInvoked", {uint(7), QStringLiteral("vantorel.quit")});
        EXPECT_TRUE(shelltest::pumpUntil([&] {
            return app.contentViewModel().quitFlow() == std::optional<QuitFlow>(QuitFlow::confirmSignal("Editor"));
        }));
        EXPECT_TRUE(shelltest::pumpUntil([&] { return server.closed == std::vector<uint>{7}; }))
            << "the notification acted on is withdrawn";
    }
    QDBusConnection::disconnectFromBus(serverName);
    QDBusConnection::disconnectFromBus(appName);
}

// With the launch argument the popover shows the demonstration's figures
// while the loop goes on measuring the machine underneath.
TEST(Startup, TheDemonstrationShowsItsFiguresWhileTheLoopMeasures) {
    RunningApp running([](VantorelApp::Environment& env, MemoryPreferences&) { env.demo = true; });
    auto& app = *running.app;
    EXPECT_TRUE(app.isDemo());
    AppScenes scenes(app);
    auto& tray = scenes.tray().tray();
    tray.activate(std::nullopt);
    ASSERT_TRUE(shelltest::pumpUntil([&] { return tray.popover().isVisible(); }));
    const auto* header = tray.popover().findChild<PopoverHeader*>();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(shelltest::pumpUntil([&] { return app.liveBatteryService().current().has_value(); }, 15'000))
        << "the loop measures underneath";
    EXPECT_GE(app.pipeline().ticksWithReading(), 1);
    shelltest::pump();
    const auto texts = shownTexts(*header);
    EXPECT_TRUE(anyContains(texts, "62 %")) << ::testing::PrintToString(texts);
    // The time left is painted beside the figure.
    const auto tail = header->shownTail();
    ASSERT_TRUE(tail.has_value());
    std::string painted;
    for (const auto& part : header->model().heroTails.at(*tail)) painted += part.text;
    EXPECT_NE(painted.find("3 hr, 42 min"), std::string::npos) << painted;
    EXPECT_EQ(app.contentViewModel().header().get(), DemoData::header());
}
