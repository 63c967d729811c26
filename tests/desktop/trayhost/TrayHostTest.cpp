// The real tray item on a private session bus with a stand-in
// StatusNotifierWatcher: the program under test runs as a child process of
// this test (under a private X server, as the item needs a desktop
// platform), and the test plays the panel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTimer>

#include "core/pipeline/PopoverVisibilityService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Clock.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/platform/DbusTestSupport.h"
#include "desktop/platform/QtMainExecutor.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/trayhost/FakeWatcher.h"
#include "support/PrivateDisplay.h"
#include "support/XStringChecks.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The item's interface, and the interface its properties are read through.
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Only builds the call to the item's /StatusNotifierItem object; the test sends it with a blocking
// panel.call, which works because the item answers from another process.
QDBusMessage itemCall(const QString& service, const QString& interface, const QString& member,
                      const QVariantList& args) {
    auto call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"), interface, member);
    call.setArguments(args);
    return call;
}

// The sizes of the pixmaps in an IconPixmap value (a(iiay)).
QList<QSize> pixmapSizes(const QVariant& value) {
    QList<QSize> sizes;
    // The reply holds a QDBusVariant that wraps the array, so it is unwrapped twice before
    // reading.
    const auto arg = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(value).variant());
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> w >> h >> bytes;
        arg.endStructure();
        // A pixmap counts only if its bytes fill w × h × 4, e.g. 968 bytes for 22 × 11, so a
        // malformed one leaves the list empty.
        if (bytes.size() == w * h * 4) sizes << QSize(w, h);
    }
    arg.endArray();
    return sizes;
}

// The parent sets this variable for the child it starts, so the same binary knows which side it
// is.
bool inChild() { return qEnvironmentVariableIsSet("VANTOREL_TRAY_CHILD"); }

} // namespace

// The program's side: the tray item and its popover; prints each change of
// the popover's visibility.
TEST(TrayHostChild, ShowsTheItemAndReportsThePopover) {
    // Run only as the child process, which the parent starts with a filter selecting this suite.
    if (!inChild()) GTEST_SKIP() << "run by TrayHost";
    // Static, because QApplication keeps argc and argv and needs them valid for its whole life.
    static int argc = 1;
    static char name[] = "test_desktop_trayhost";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QObject context;
    QtMainExecutor main(&context);
    LiveBatteryService live;
    PopoverVisibilityService visibility;
    SystemClock clock;
    DSAppearance appearance;
    // The session bus here is the parent's private bus, whose address the parent passes through
    // DBUS_SESSION_BUS_ADDRESS.
    TrayPopover tray({live, visibility, main, clock, appearance, nullptr, true,
                      TrayItem::Options{.bus = QDBusConnection::sessionBus()}});
    auto* content = new QWidget;
    content->setFixedSize(320, 200);
    tray.popover().setContent(content);
    // sub keeps the observer alive while the app runs; each line printed here is what the parent
    // searches its captured output for.
    auto sub = visibility.observeIsVisible([&tray](const bool& shown) {
        const QPoint at = tray.popover().pos();
        if (shown) std::printf("shown at %d,%d\n", at.x(), at.y());
        else std::printf("hidden\n");
        // stdout is a pipe here and would otherwise be buffered, so the parent would not see the
        // line in time.
        std::fflush(stdout);
    });
    tray.show();
    std::printf("ready\n");
    std::fflush(stdout);
    // Ends the child after 20 s in any case, even if the parent never kills it.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
}

class TrayHost : public PrivateBusTest {};

TEST_F(TrayHost, TheItemRegistersShowsItsIconAndTooltipAndTogglesThePopover) {
    if (inChild()) GTEST_SKIP();
    PrivateDisplay display;
    // An empty display means Xvfb did not start or did not report its number.
    if (display.display().isEmpty()) GTEST_SKIP() << "Xvfb is not available";
    auto panel = connect("panel");
    // The watcher is on the bus before the child starts, so the item finds it at once.
    FakeWatcher watcher(panel);

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOREL_TRAY_CHILD"), QStringLiteral("1"));
    // Turns on Qt's tray and menu logging; it goes to the child's stderr, which is printed if the
    // item never registers.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.tray*=true;qt.qpa.menu*=true"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Empty values take the place of whatever the parent's environment had for the theme and the
    // desktop.
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
    env.insert(QStringLiteral("DISPLAY"), display.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress());
    // The child runs whole, whichever shard its parent is.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    testing_support::withoutStrictStringChecks(env);
    child.setProcessEnvironment(env);
    QString out;
    // Output piles up as it arrives; pumpUntil turns the event loop that delivers these signals.
    QObject::connect(&child, &QProcess::readyReadStandardOutput,
                     [&] { out += QString::fromLocal8Bit(child.readAllStandardOutput()); });
    // /proc/self/exe is this test binary, run again with only the child's test selected.
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=TrayHostChild.*")});
    ASSERT_TRUE(child.waitForStarted(5000));
    // Kills the child when the test leaves this scope, including when an ASSERT returns early;
    // declared after child, so it runs first.
    struct Stop {
        QProcess& p;
        ~Stop() {
            p.kill();
            p.waitForFinished(3000);
        }
    } stop{child};

    // A generous 15 s, since the child has to bring up Qt on the X server before the item can
    // register.
    ASSERT_TRUE(pumpUntil([&] { return !watcher.items.isEmpty(); }, 15000))
        << "the item never registered; child said: " << out.toStdString()
        << QString::fromLocal8Bit(child.readAllStandardError()).toStdString();
    const QString item = watcher.items.front();

    // Its icon: the battery at 25 × 12.5 logical pixels, in one size or more.
    QDBusMessage icon = panel.call(itemCall(item, kProperties, QStringLiteral("Get"),
                                            {kItem, QStringLiteral("IconPixmap")}));
    ASSERT_EQ(icon.type(), QDBusMessage::ReplyMessage) << icon.errorMessage().toStdString();
    EXPECT_FALSE(pixmapSizes(icon.arguments().value(0)).isEmpty());
    // Its tooltip names the program.
    QDBusMessage tip = panel.call(itemCall(item, kProperties, QStringLiteral("Get"),
                                           {kItem, QStringLiteral("ToolTip")}));
    ASSERT_EQ(tip.type(), QDBusMessage::ReplyMessage) << tip.errorMessage().toStdString();
    // ToolTip is (sa(iiay)ss): an icon name, pixmaps, a title and a text; the pixmaps are read
    // only to get past them.
    const auto tipArg = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(tip.arguments().value(0)).variant());
    QString iconName, title, text;
    tipArg.beginStructure();
    tipArg >> iconName;
    tipArg.beginArray();
    while (!tipArg.atEnd()) {
        int w, h;
        QByteArray bytes;
        tipArg.beginStructure();
        tipArg >> w >> h >> bytes;
        tipArg.endStructure();
    }
    tipArg.endArray();
    tipArg >> title >> text;
    tipArg.endStructure();
    // Joining title and text lets the check pass whichever of the two carries the name.
    EXPECT_EQ(title + text, QStringLiteral("Vantorel"));

    // A click opens the popover next to the point the host gives: below it,
    // as far left as the screen allows; a second, later one closes it.
    panel.call(itemCall(item, kItem, QStringLiteral("Activate"), {100, 10}));
    ASSERT_TRUE(pumpUntil([&] { return out.contains(QStringLiteral("shown")); }, 5000)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("shown at 0,14"))) << out.toStdString();
    pumpFor(500);
    panel.call(itemCall(item, kItem, QStringLiteral("Activate"), {100, 10}));
    ASSERT_TRUE(pumpUntil([&] { return out.contains(QStringLiteral("hidden")); }, 5000)) << out.toStdString();
}
