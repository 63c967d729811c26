// The notification's Quit through a real notification server: dunst on a
// private session bus and a private X display, driven with `dunstctl
// action`. The popover has never been opened when the user presses Quit.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/alerts/NotificationActionHandler.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ContentViewModel.h"
#include "desktop/platform/PrivateBus.h"
#include "desktop/popover/MainScreen.h"
#include "desktop/popover/PopoverNoticeView.h"
#include "desktop/popover/PopoverRootView.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/shell/AppScenes.h"
#include "desktop/shell/RunningApp.h"
#include "desktop/shell/TrayScene.h"
#include "support/LogCapture.h"
#include "support/PrivateDisplay.h"
#include "support/RealProcess.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// dunst with its own settings: a Vantorel notification's action on
// do_action is its Quit, as a user would bind it.
class Dunst {
public:
    // Writes a dunstrc in `dir` and starts dunst with it; the section matches notifications whose
    // appname is Vantorel and whose action is vantorel.quit, so dunst's action on them is the
    // application's Quit.
    Dunst(const PrivateBus& bus, const QString& display, const std::filesystem::path& dir) {
        const auto config = dir / "dunstrc";
        std::ofstream(config) << "[global]\n    dmenu = /bin/false\n"
                              << "[vantorel-quit]\n    appname = Vantorel\n    action_name = vantorel.quit\n";
        // Kept in the member so that control() runs dunstctl against the same private bus and
        // display as the server.
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), display);
        environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir.string()));
        // Without this, a Wayland session in the runner's environment could draw dunst there
        // instead of on the private X display.
        environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        server_.setProcessEnvironment(environment_);
        // Stderr is folded into stdout so log() gives every line dunst printed, in order.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("dunst"), {QStringLiteral("-config"), QString::fromStdString(config.string())});
    }
    // Gives dunst up to three seconds after SIGTERM to exit; the test's application, declared
    // later, is already gone by then.
    ~Dunst() {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    // `dunstctl <args>`'s output, trimmed; none when it failed.
    std::optional<QString> control(const QStringList& args) {
        QProcess ctl;
        ctl.setProcessEnvironment(environment_);
        ctl.start(QStringLiteral("dunstctl"), args);
        // A timeout of ten seconds, a crash or a nonzero exit code all give nullopt, so callers
        // cannot mistake a failed call for output.
        if (!ctl.waitForFinished(10000) || ctl.exitStatus() != QProcess::NormalExit || ctl.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
    }
    // Takes what the server has printed since the last call; what it returns is consumed, so each
    // call shows only new output.
    QString log() { return QString::fromUtf8(server_.readAll()); }

private:
    QProcessEnvironment environment_;
    QProcess server_;
};

TEST(DunstQuit, QuitFromTheServerShowsTheConfirmationWhenThePopoverWasNeverOpened) {
    // Skips rather than fails when any of the tools the bus, the display and dunst need is absent.
    for (const char* tool : {"dunst", "dunstctl", "Xvfb", "dbus-run-session", "dbus-send"})
        if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is missing: scripts/install-deps.sh installs it";
    shelltest::ensureApp();
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    shelltest::TempDir dir;
    Dunst dunst(bus, display.display(), dir.path);
    auto watcher = bus.connect(QStringLiteral("dunst-quit-watcher"));
    // The notification is sent only once dunst owns the Notifications name on the private bus;
    // sent earlier, it could find no server.
    ASSERT_TRUE(shelltest::pumpUntil(
        [&] { return watcher.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")); },
        20000))
        << "dunst did not take the bus name: " << dunst.log().toStdString();

    // The application the notification names: bare processes that still run.
    const pid_t sleeper = spawn({"/bin/sleep", "600"});
    // The process must appear in /proc before its start ticks can be read for the identity.
    ASSERT_TRUE(waitFor([&] { return procState(sleeper).has_value(); }));
    // The pid together with its start ticks, so a later process given the same pid is not taken
    // for this one.
    const ProcessIdentity identity{sleeper, procState(sleeper)->startTicks};

    // Captures the QuitFlow category from before the app starts, so the line logged on the Quit is
    // not missed.
    LogCapture log("QuitFlow");
    {
        // The app's notifications go over its own connection to the private bus, where dunst
        // listens.
        shelltest::RunningApp program([&](VantorelApp::Environment& env, MemoryPreferences&) {
            env.notificationBus = bus.connect(QStringLiteral("dunst-quit-app"));
        });
        auto& app = *program.app;
        AppScenes scenes(app);
        PopoverWindow& popover = scenes.tray().tray().popover();
        // The popover has never been shown before the notification arrives.
        ASSERT_FALSE(popover.isVisible());
        ASSERT_FALSE(app.popoverVisibility().isVisible());

        app.notificationCenter().add(
            {"drain-1",
             {"Sleeper is using a lot of battery", "It keeps using more. Consider closing it.",
              NotificationActionHandler::drainCategory,
              NotificationActionHandler::drainInfo({"Sleeper", "p:1", {}, {identity}})}});
        // A failed dunstctl gives nullopt, which never equals the count, so the wait simply goes
        // on.
        const auto displayed = [&](const char* count) {
            return dunst.control({QStringLiteral("count"), QStringLiteral("displayed")}) == QString::fromLatin1(count);
        };
        ASSERT_TRUE(shelltest::pumpUntil([&] { return displayed("1"); }, 20000))
            << "dunst never showed it: " << dunst.log().toStdString();

        // Invokes the default action of the displayed notification, which the dunstrc binds to the
        // Quit.
        EXPECT_TRUE(dunst.control({QStringLiteral("action"), QStringLiteral("0")}));
        // True only when the popover is visible, its root view's main screen shows a notice, and
        // that notice's title is the one for Sleeper.
        const auto confirmationShown = [&] {
            if (!popover.isVisible()) return false;
            auto* root = qobject_cast<PopoverRootView*>(popover.content());
            auto* notice = root ? qobject_cast<PopoverNoticeView*>(root->mainScreen().body()) : nullptr;
            return notice && notice->notice().title == Strings::noticeSignalTitle("Sleeper");
        };
        EXPECT_TRUE(shelltest::pumpUntil(confirmationShown, 20000))
            << "the popover opened on the confirmation; dunst said: " << dunst.log().toStdString();
        EXPECT_EQ(app.contentViewModel().quitFlow(), QuitFlow::confirmSignal("Sleeper"));
        EXPECT_TRUE(log.has("quit of Sleeper from a notification")) << log.text();
        EXPECT_TRUE(shelltest::pumpUntil([&] { return displayed("0"); }, 20000))
            << "the notification acted on is withdrawn";
        // Until the user confirms, the sleeper keeps running.
        EXPECT_TRUE(running(sleeper)) << "nothing is closed before the yes";

        // The yes, from the popover, closes what the notification named.
        app.contentViewModel().confirmSignalQuit();
        EXPECT_TRUE(endsWithin(sleeper));
        // Hidden before the block ends and RunningApp takes the app down with it.
        popover.hide();
    }
    // Stopped after the app's block, so the sleeper is also ended when a check inside it failed.
    stop(sleeper);
}

} // namespace
} // namespace vantorel
