#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RunningApp.h"
#include "core/alerts/NotificationActionHandler.h"
#include "core/pipeline/PipelineService.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/platform/linux/ProcStat.h"
#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/DemoData.h"
#include "core/store/AppDatabase.h"
#include "core/support/Log.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "desktop/popover/PopoverRootView.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/shell/AppScenes.h"
#include "desktop/shell/TrayScene.h"
#include "desktop/shell/VantorelApp.h"
#include "support/LogCapture.h"

using vantorel::testing::LogCapture;

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

const fs::path kPowerSupplies = fs::path(VANTOREL_FIXTURES) / "power_supply";

using shelltest::TempDir;

} // namespace

// The program starts and keeps measuring whatever the machine lacks: a
// battery, a system bus, a usable store folder.
TEST(VantorelApp, StartsWithWhatTheMachineHasAndSaysWhatIsMissing) {
    shelltest::ensureApp();
    struct Case {
        const char* name;
        const char* tree;      // recorded power-supply tree
        bool storeUnderAFile;  // the store's folder cannot be made
        bool battery;
        bool inMemory;
        const char* logged;
    };
    const Case cases[] = {
        {"a laptop", "charge-unit", false, true, false, "battery: found"},
        {"a desktop without battery", "no-battery", false, false, false, "first battery reading: no battery"},
        {"a store folder that cannot be made", "charge-unit", true, true, true, "measuring into memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LogCapture log({"VantorelApp", "PipelineService", "AppDatabase"});
        fs::path store = dir.path / "data" / "vantorel.sqlite";
        if (c.storeUnderAFile) {
            std::ofstream(dir.path / "data") << "a file where the folder should be";
            store = dir.path / "data" / "Vantorel" / "vantorel.sqlite";
        }
        MemoryPreferences prefs;
        VantorelApp::Environment env;
        env.sysRoot = kPowerSupplies / c.tree;
        env.storeFile = store;
        env.buses = false;
        {
            ThreadScheduler scheduler;
            VantorelApp app(QCoreApplication::instance(), prefs, scheduler, env);
            EXPECT_EQ(app.hasBattery(), c.battery);
            EXPECT_EQ(app.appDatabase().isInMemory(), c.inMemory);
            // The loop's first tick reads the battery off the main thread.
            EXPECT_TRUE(shelltest::pumpUntil([&] { return log.has("first battery reading"); }, 10'000)) << log.text();
            if (c.battery) {
                EXPECT_TRUE(shelltest::pumpUntil([&] { return app.pipeline().ticksWithReading() >= 1; }));
            }
        }
        EXPECT_TRUE(log.has(c.logged)) << log.text();
        EXPECT_TRUE(log.has("no system bus")) << log.text();
        if (c.inMemory) {
            EXPECT_TRUE(log.has("Not a directory") || log.has("unable to open")) << log.text();
        }
        EXPECT_EQ(fs::exists(store), !c.inMemory);
    }
}

// The program builds the one content model: once the popover shows, the
// model publishes the live battery on the main thread; in demonstration mode
// it keeps the demonstration header. Either way the program goes down
// without a hang or a leak.
TEST(VantorelApp, BuildsTheContentModelThatPublishesOnTheMainThread) {
    shelltest::ensureApp();
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demonstration" : "measuring");
        TempDir dir;
        MemoryPreferences prefs;
        VantorelApp::Environment env;
        env.sysRoot = kPowerSupplies / "charge-unit";
        env.storeFile = dir.path / "vantorel.sqlite";
        env.buses = false;
        env.demo = demo;
        ThreadScheduler scheduler;
        VantorelApp app(QCoreApplication::instance(), prefs, scheduler, env);
        auto& model = app.contentViewModel();
        const auto started = model.header().get();
        EXPECT_EQ(started == DemoData::header(), demo);

        std::mutex mutex;
        std::vector<std::thread::id> publishedOn;
        auto sub = model.header().subscribe([&](const HeaderViewModel&) {
            std::lock_guard lock(mutex);
            publishedOn.push_back(std::this_thread::get_id());
        });
        const auto published = [&] {
            std::lock_guard lock(mutex);
            return !publishedOn.empty();
        };
        app.popoverVisibility().popoverDidAppear();
        if (demo) {
            // Nothing is listened to: the battery the loop reads changes nothing.
            EXPECT_TRUE(shelltest::pumpUntil([&] { return app.pipeline().ticksWithReading() >= 1; }, 10'000));
            shelltest::pump();
            EXPECT_FALSE(published());
            EXPECT_EQ(model.header().get(), DemoData::header());
            continue;
        }
        ASSERT_TRUE(shelltest::pumpUntil(published, 15'000));
        {
            std::lock_guard lock(mutex);
            for (const auto id : publishedOn) EXPECT_EQ(id, std::this_thread::get_id());
        }
        EXPECT_NE(model.header().get(), started);
        // The statistics window's flag reaches the visibility service, and the
        // biography comes from the machine's battery.
        model.setStatsWindowOpen(true);
        EXPECT_TRUE(shelltest::pumpUntil([&] { return app.popoverVisibility().isStatsWindowVisible(); }));
        EXPECT_TRUE(shelltest::pumpUntil([&] { return model.batteryHealth().biography().get().hasAnything(); }));
    }
}

// The notification's Quit acts on the application it named, as it was
// measured, whatever the popover's list holds (it was never opened here):
// bare processes that still run ask for the user's confirmation, ones that
// have ended report the application gone; either way the quit screen is
// asked for where the user sees it. A tap quits nothing.
TEST(VantorelApp, TheNotificationsQuitActsOnTheApplicationItNamed) {
    shelltest::ensureApp();
    std::ifstream statFile("/proc/self/stat");
    std::string stat;
    std::getline(statFile, stat);
    const auto self = ProcStat::parse(stat);
    ASSERT_TRUE(self);
    const ProcessIdentity running{self->pid, self->startTicks}; // never signalled: it is our own
    const ProcessIdentity ended{std::numeric_limits<std::int32_t>::max(), 1};
    const struct {
        const char* name;
        std::string action;
        ProcessIdentity process;
        std::optional<QuitFlow> shown;
        bool showsQuitScreen;
    } cases[] = {
        {"quit of processes that still run", NotificationActionHandler::quitAction, running,
         QuitFlow::confirmSignal("Editor"), true},
        {"quit of processes that have ended", NotificationActionHandler::quitAction, ended, QuitFlow::gone("Editor"),
         true},
        {"a tap", NotificationCenter::defaultActionIdentifier, running, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MemoryPreferences prefs;
        VantorelApp::Environment env;
        env.sysRoot = kPowerSupplies / "charge-unit";
        env.storeFile = dir.path / "vantorel.sqlite";
        env.buses = false;
        ThreadScheduler scheduler;
        VantorelApp app(QCoreApplication::instance(), prefs, scheduler, env);
        auto& model = app.contentViewModel();
        ASSERT_TRUE(model.quitModel()) << "the workspace is handed to the model";
        EXPECT_TRUE(model.consumption().get().kind.isListEmpty());

        NotificationCenter::Response response;
        response.actionIdentifier = c.action;
        response.request.identifier = "drain-1";
        response.request.content.categoryIdentifier = NotificationActionHandler::drainCategory;
        response.request.content.userInfo =
            NotificationActionHandler::drainInfo({"Editor", "editor", {}, {c.process}});
        bool completed = false;
        app.notificationActions().didReceive(response, [&] { completed = true; });
        EXPECT_TRUE(completed);
        if (c.shown) {
            EXPECT_TRUE(shelltest::pumpUntil([&] { return model.quitFlow() == c.shown; }));
            EXPECT_TRUE(shelltest::pumpUntil([&] {
                const auto route = app.notificationRouter().route();
                return route && route->quitFlow;
            })) << "the quit screen is asked for";
        } else {
            shelltest::pump();
            EXPECT_FALSE(model.quitFlow());
        }
    }
}

// What the user starts: the tray item, whose click opens the popover over the
// one content model and whose second click closes it again.
TEST(VantorelApp, TheTraySceneOpensThePopoverOverTheModel) {
    shelltest::ensureApp();
    TempDir dir;
    MemoryPreferences prefs;
    VantorelApp::Environment env;
    env.sysRoot = kPowerSupplies / "charge-unit";
    env.storeFile = dir.path / "vantorel.sqlite";
    env.buses = false;
    ThreadScheduler scheduler;
    VantorelApp app(QCoreApplication::instance(), prefs, scheduler, env);
    AppScenes scenes(app);
    auto& scene = scenes.tray();
    EXPECT_NE(dynamic_cast<PopoverRootView*>(scene.tray().popover().content()), nullptr);
    EXPECT_FALSE(app.popoverVisibility().isVisible());
    scene.tray().activate(std::nullopt);
    EXPECT_TRUE(shelltest::pumpUntil([&] { return app.popoverVisibility().isVisible(); }));
    scene.tray().activate(std::nullopt);
    EXPECT_TRUE(shelltest::pumpUntil([&] { return !app.popoverVisibility().isVisible(); }));
}
