// The real program on a Wayland desktop: sway on its headless backend with
// waybar as the StatusNotifierItem host; grim takes the pictures and wtype
// types. The settings portal is a stand-in on the private bus.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusServiceWatcher>
#include <QLibraryInfo>

#include <iostream>

#include "desktop/sessions/DesktopSession.h"

using namespace vantorel::session;
using vantorel::testing::pumpFor;

namespace {

class WaylandSession : public vantorel::testing::PrivateBusTest {};

// Qt's Wayland client is taken as installed when its generic platform plugin file exists under
// Qt's plugin path.
bool qtWaylandInstalled() {
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms/libqwayland-generic.so"));
}

// The macro expands to two statements, SKIP_WITHOUT's if followed by a second if, so it must stand
// on its own in a test body and never as the sole body of an if or loop.
#define SKIP_WITHOUT_WAYLAND()                                                                                    \
    SKIP_WITHOUT("sway", "swaymsg", "waybar", "grim", "wtype", "setpriv");                                        \
    if (!qtWaylandInstalled()) GTEST_SKIP() << "skipped: qt6-wayland is not installed (scripts/install-deps.sh installs it)"

// The mean lightness of the item's own picture (its opaque pixels), as the host reads it.
std::optional<double> iconLightness(const QDBusConnection& bus, const QString& service) {
    // IconPixmap is an array of (width, height, bytes) structures, whose pixels are ARGB32 in
    // network byte order. Only pixels with alpha 200 or more are counted, and the result is their
    // mean HSL lightness from 0 to 255; an opaque white pixel, FF FF FF FF, gives 255. If the
    // property cannot be read or no pixel is that opaque, the result is nullopt.
    auto msg = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    const QDBusMessage reply = bus.call(msg, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    const auto arg = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant());
    double sum = 0;
    int count = 0;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> w >> h >> bytes;
        arg.endStructure();
        // The i + 3 bound skips a trailing partial pixel instead of reading past the end of the
        // buffer.
        for (int i = 0; i + 3 < bytes.size(); i += 4) {
            if (static_cast<uchar>(bytes[i]) < 200) continue; // network order: alpha first
            sum += QColor(static_cast<uchar>(bytes[i + 1]), static_cast<uchar>(bytes[i + 2]),
                          static_cast<uchar>(bytes[i + 3]))
                       .lightness();
            ++count;
        }
    }
    arg.endArray();
    if (count == 0) return std::nullopt;
    return sum / count;
}

// The labels of a dbusmenu layout's first level; a separator is an empty one.
QStringList menuLabels(const QVariant& layout) {
    // A dbusmenu layout is a structure of (id, properties, children), where each child is a
    // variant wrapping a structure of the same shape. The grandchildren are read and dropped,
    // because each array has to be consumed before endArray. A child with no "label" property
    // yields an empty string.
    const auto root = qvariant_cast<QDBusArgument>(layout);
    int id = 0;
    QVariantMap properties;
    QStringList labels;
    root.beginStructure();
    root >> id >> properties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        const auto item = qvariant_cast<QDBusArgument>(child.variant());
        int childID = 0;
        QVariantMap childProperties;
        item.beginStructure();
        item >> childID >> childProperties;
        item.beginArray();
        while (!item.atEnd()) {
            QDBusVariant grandchild;
            item >> grandchild;
        }
        item.endArray();
        item.endStructure();
        labels << childProperties.value(QStringLiteral("label")).toString();
    }
    root.endArray();
    root.endStructure();
    return labels;
}

// This is the top-left strip of the bar, where waybar's left-hand modules hold only the tray.
const QRect kTrayArea(0, 0, 60, WaylandDesktop::panelHeight);
// This colour matches the bar background set in DesktopSession's waybar.css.
const QColor kPanel(0x30, 0x30, 0x30);

} // namespace

TEST_F(WaylandSession, TheIconIsInWaybarActivatingOpensThePopoverEscapeClosesItAndADarkSchemeLightensTheIcon) {
    SKIP_WITHOUT_WAYLAND();
    Home home;
    auto bus = connect(QStringLiteral("test"));
    PortalStandIn portal(connect(QStringLiteral("portal")), /*light*/ 2);
    WaylandDesktop desktop(home, baseEnvironment(busAddress(), home.path()));
    ASSERT_TRUE(desktop.ok()) << "sway did not start";
    desktop.startPanel();

    auto program = startProgram(home, desktop.environment(), QStringLiteral("program"));
    QString item;
    // The wait stops either when the item shows up or when the program exits; the assertion then
    // demands a non-empty service name, and the log is printed on failure.
    ASSERT_TRUE(pumpUntil([&] { return !(item = TrayItemOnBus::service(bus)).isEmpty() || !program->running(); }, 40000) &&
                !item.isEmpty())
        << program->log().toStdString();

    // waybar draws the icon at the left of its bar: dark on the light scheme.
    const QString lightShot = artefact(QStringLiteral("wayland-waybar-light-scheme.png"));
    InkLightness ink;
    // More than 20 ink pixels in the tray area count as an icon being drawn. Every attempt
    // overwrites the same screenshot file.
    ASSERT_TRUE(pumpUntil([&] { return (ink = inkLightness(desktop.screenshot(lightShot), kTrayArea, kPanel)).pixels > 20; },
                          20000))
        << "no icon in waybar's tray\n" << desktop.panelLog().toStdString();
    std::cout << "screenshot: " << lightShot.toStdString() << std::endl;
    EXPECT_LT(ink.lighterShare, 0.2) << "the icon should be dark on the light scheme";

    // The scheme turns dark: the icon's pixels turn light within a second.
    QElapsedTimer switched;
    // The timer starts only after the signal has been sent, so the one-second limit covers just
    // the program's reaction.
    portal.setScheme(1);
    switched.start();
    // value_or(0) keeps the poll going while the property cannot be read. A mean lightness above
    // 200 counts as a light icon.
    ASSERT_TRUE(pumpUntil([&] { return iconLightness(bus, item).value_or(0) > 200; }, 3000));
    EXPECT_LT(switched.elapsed(), 1000) << "the icon took " << switched.elapsed() << " ms to follow the scheme";
    const QString darkShot = artefact(QStringLiteral("wayland-waybar-dark-scheme.png"));
    EXPECT_TRUE(pumpUntil([&] { return inkLightness(desktop.screenshot(darkShot), kTrayArea, kPanel).lighterShare > 0.8; }, 5000))
        << "waybar still shows the dark icon";
    std::cout << "screenshot: " << darkShot.toStdString() << std::endl;

    // A click in the tray, as waybar reports it; the compositor places the popover.
    const QDBusMessage activated =
        TrayItemOnBus::call(bus, item, QStringLiteral("Activate"), {15, WaylandDesktop::panelHeight / 2});
    ASSERT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
    std::optional<WaylandDesktop::Window> window;
    ASSERT_TRUE(pumpUntil([&] { return (window = desktop.programWindow()) && window->focused; }, 10000))
        << program->log().toStdString();
    EXPECT_EQ(window->rect.width(), 320);
    const QString popoverShot = artefact(QStringLiteral("wayland-popover.png"));
    pumpUntil([&] {
        const QImage shot = desktop.screenshot(popoverShot);
        // The wait runs with pumpUntil's default timeout, and its result is ignored. It lasts
        // until the window's centre pixel differs from the one at (5, 700), near the bottom-left
        // corner of the 1280×720 output.
        return !shot.isNull() && shot.pixelColor(window->rect.center()) != shot.pixelColor(5, 700);
    });
    std::cout << "screenshot: " << popoverShot.toStdString() << std::endl;
    desktop.key(QStringLiteral("Escape"));
    ASSERT_TRUE(pumpUntil([&] { return !desktop.programWindow(); }, 5000))
        << "Escape left the popover open\n" << program->log().toStdString();

    // The right click's menu is the gear's.
    auto layout = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                                 QStringLiteral("GetLayout"));
    // The arguments are parent id 0, recursion depth -1 and an empty list of property names. The
    // reply's first argument is the revision, and its second is the layout that menuLabels reads.
    layout << 0 << -1 << QStringList();
    const QDBusMessage menu = bus.call(layout, QDBus::Block, 2000);
    ASSERT_EQ(menu.type(), QDBusMessage::ReplyMessage) << menu.errorMessage().toStdString();
    EXPECT_EQ(menuLabels(menu.arguments().value(1)),
              (QStringList{QStringLiteral("Settings…"), QStringLiteral("Write to us"), QString(), QStringLiteral("Quit")}));

    // Another launch opens the popover of the running one and ends.
    auto second = startProgram(home, desktop.environment(), QStringLiteral("second"));
    ASSERT_TRUE(second->process().waitForFinished(40000));
    EXPECT_EQ(second->process().exitCode(), 0) << second->log().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return desktop.programWindow().has_value(); }, 5000));
    ASSERT_TRUE(program->running()) << program->log().toStdString();
    // stop asks the program to terminate, and a normal exit with code 0 is expected from that
    // request.
    program->stop();
    EXPECT_EQ(program->process().exitStatus(), QProcess::NormalExit) << program->log().toStdString();
    EXPECT_EQ(program->process().exitCode(), 0) << program->log().toStdString();
}

TEST_F(WaylandSession, APanelThatStartsFiveSecondsAfterTheProgramShowsTheIconWithinTwoSecondsOfItsWatcher) {
    SKIP_WITHOUT_WAYLAND();
    Home home;
    auto bus = connect(QStringLiteral("test"));
    WaylandDesktop desktop(home, baseEnvironment(busAddress(), home.path()));
    ASSERT_TRUE(desktop.ok()) << "sway did not start";
    auto program = startProgram(home, desktop.environment(), QStringLiteral("program"));
    // The program must log "started" before the five-second wait begins.
    ASSERT_TRUE(pumpUntil([&] { return program->logContains(QStringLiteral("started")); }, 20000));

    // The scenario itself: the panel comes five seconds later, as at a login.
    pumpFor(5000);
    // The watcher is created before the panel starts, so the watcher's registration cannot be
    // missed; the timer starts from that registration.
    QElapsedTimer sinceWatcher;
    QDBusServiceWatcher watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), bus,
                                QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, [&] { sinceWatcher.start(); });
    desktop.startPanel();
    // isValid turns true once the registration slot has called start().
    ASSERT_TRUE(pumpUntil([&] { return sinceWatcher.isValid(); }, 15000)) << "waybar did not start its watcher";
    ASSERT_TRUE(pumpUntil([&] { return !TrayItemOnBus::service(bus).isEmpty(); }, 10000))
        << program->log().toStdString();
    // The elapsed time is read only after the item is found, so the polling gaps count toward the
    // 2 s limit.
    EXPECT_LE(sinceWatcher.elapsed(), 2000) << "registered " << sinceWatcher.elapsed() << " ms after the watcher";

    const QString shot = artefact(QStringLiteral("wayland-late-waybar.png"));
    EXPECT_TRUE(pumpUntil([&] { return inkLightness(desktop.screenshot(shot), kTrayArea, kPanel).pixels > 20; }, 20000))
        << "no icon in waybar's tray\n" << desktop.panelLog().toStdString() << program->log().toStdString();
    std::cout << "screenshot: " << shot.toStdString() << std::endl;
    // Whatever stood in for the icon meanwhile is gone.
    EXPECT_TRUE(pumpUntil([&] { return !desktop.programWindow(); }, 5000));
}
