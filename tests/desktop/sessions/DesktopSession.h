// Real desktops for the real program: a private session bus, an X server
// with a window manager and an XEmbed tray, or a headless Wayland compositor
// with a panel, each started here from its Debian package and ended with the
// test. Helpers wait on conditions, never on the clock.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "desktop/platform/DbusTestSupport.h"
#include "support/PrivateDisplay.h"
#include "support/ScriptedProgram.h"
#include "support/XStringChecks.h"

namespace vantorel::session {

using testing::pumpUntil;

// The first missing program of `tools`, or nothing when all are there.
inline std::optional<QString> missingTool(std::initializer_list<const char*> tools) {
    // The tools are checked in list order and the first one not found on PATH is returned; with
    // {"sway", "grim"} and only grim missing, the result is "grim".
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return QString::fromLatin1(tool);
    return std::nullopt;
}

// The macro expands to a bare if statement whose body is GTEST_SKIP, so it belongs directly in a
// test body that returns void, and the skip message names the missing tool.
#define SKIP_WITHOUT(...)                                                                                         \
    if (auto missing = ::vantorel::session::missingTool({__VA_ARGS__}))                                          \
    GTEST_SKIP() << "skipped: " << missing->toStdString()                                                        \
                 << " is not installed (scripts/install-deps.sh installs it)"

// Where the screenshots go; printed by each test that writes one.
inline QString artefact(const QString& name) {
    // VANTOREL_ARTEFACT_DIR comes from the build. mkpath runs on every call and does nothing when
    // the folder already exists; only the path of the file is returned, and the file itself is not
    // created.
    const QString dir = QStringLiteral(VANTOREL_ARTEFACT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// A child process, killed with the test.
class Child {
public:
    // Standard output and standard error both go to `log`, with errors opened for appending. If a
    // modifier is given, Qt runs it in the forked child before exec. The 5-second start wait's
    // result is ignored; a program that failed to start simply reports as not running.
    Child(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& log,
          std::function<void()> modifier = {}) {
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(log);
        process_.setStandardErrorFile(log, QIODevice::Append);
        if (modifier) process_.setChildProcessModifier(std::move(modifier));
        process_.start(program, args);
        process_.waitForStarted(5000);
        log_ = log;
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The process gets a terminate request first and is killed only if it has not ended after 20
    // s, followed by a further 3 s wait. A process that is already finished returns at once, so
    // calling stop before the destructor does no harm.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        // A sanitized program on a busy machine may take a while to wind down.
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // While QProcess is still in the Starting state, running() returns false.
    bool running() const { return process_.state() == QProcess::Running; }
    QProcess& process() { return process_; }
    // The whole log file is read again on every call, so logContains sees everything written up to
    // now. A file that cannot be opened reads as an empty string.
    QString log() const {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    bool logContains(const QString& text) const { return log().contains(text); }

private:
    QProcess process_;
    QString log_;
};

// Runs a short command to its end and returns its output.
inline QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   int* exitCode = nullptr, int timeoutMs = 10000) {
    // Standard output and error are merged into one channel. After timeoutMs the wait gives up and
    // the QProcess destructor ends a command that is still running. A crashed command reports -1
    // through exitCode.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The environment every child starts from: the private bus, private folders,
// no system bus, and none of the runner's shard settings.
inline QProcessEnvironment baseEnvironment(const QString& busAddress, const QString& home) {
    // The environment starts from the runner's own and then overrides it. The system bus points at
    // a socket path under home that nothing here creates, so any attempt to reach the system bus
    // fails.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), home);
    // Display variables are removed, so a child reaches a display only through what X11Desktop or
    // WaylandDesktop adds later. The shard variables are removed so that children do not inherit
    // the runner's test sharding.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK",
                             "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    // This runs after all other edits, so it works on the final environment.
    testing_support::withoutStrictStringChecks(env);
    return env;
}

// A private folder tree for one test: home, runtime folder, logs.
struct Home {
    // QTemporaryDir replaces the X's with random characters and deletes the whole tree when the
    // Home is destroyed.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vantorel-session-XXXXXX")};
    // The runtime folder is made owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    Home() {
        QDir(path()).mkpath(QStringLiteral("run"));
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
    }
    QString path() const { return dir.path(); }
    QString runtime() const { return path() + QStringLiteral("/run"); }
    // For example, log("sway") gives "<home>/sway.log".
    QString log(const QString& name) const { return path() + QLatin1Char('/') + name + QStringLiteral(".log"); }
};

// The program under test. `scripted` puts a battery that drains in real time
// in place of the machine's (needs a private mount namespace); otherwise it
// runs on demonstration data.
inline std::unique_ptr<Child> startProgram(const Home& home, QProcessEnvironment env, const QString& name,
                                           const std::filesystem::path* scriptedSupplies = nullptr) {
    // The program gets Home's "run" folder as its runtime folder. WaylandDesktop uses a different
    // one, which is why it hands out WAYLAND_DISPLAY as a full path.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime());
    QStringList args;
    std::function<void()> modifier;
    // With scripted supplies, the child does three things before exec: it enters a new mount
    // namespace, makes every mount private recursively so that the bind is not propagated outside,
    // and binds the supplies folder over /sys/class/power_supply. If any step fails, the child
    // exits with status 120 instead of running the program. This path does not add --demo.
    if (scriptedSupplies) {
        const std::string supplies = scriptedSupplies->string();
        modifier = [supplies] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(supplies.c_str(), "/sys/class/power_supply", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(120);
        };
    } else {
        args << QStringLiteral("--demo");
    }
    // `env` is taken by value because this function adds XDG_RUNTIME_DIR to it.
    return std::make_unique<Child>(QStringLiteral(VANTOREL_EXECUTABLE), args, env, home.log(name), modifier);
}

// A private X server with openbox, ended with the test.
class X11Desktop {
public:
    // If the private X server failed, the constructor returns early, leaving display_ empty, so
    // ok() is false and neither openbox nor the tray is started.
    explicit X11Desktop(const Home& home, const QProcessEnvironment& base) {
        if (!server_.ok()) return;
        display_ = server_.display();
        env_ = base;
        env_.insert(QStringLiteral("DISPLAY"), display_);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        wm_ = std::make_unique<Child>(QStringLiteral("openbox"), QStringList{QStringLiteral("--sm-disable")}, env_,
                                      home.log(QStringLiteral("openbox")));
        // The window manager is up once it holds the screen's manager selection.
        pumpUntil([&] { return xprop("_NET_SUPPORTING_WM_CHECK"); }, 10000);
    }
    // The tray goes first, then the window manager. The X server in server_ is a member and is
    // destroyed after this body, so it outlives both clients.
    ~X11Desktop() {
        tray_.reset();
        wm_.reset();
    }
    bool ok() const { return !display_.isEmpty(); }
    const QProcessEnvironment& environment() const { return env_; }

    // An XEmbed tray along the top edge, at the right, on a dark panel.
    void startTray(const Home& home) {
        // The tray is a 24-pixel-high dock strip with an opaque 0x303030 tint, sized to what its
        // icons request.
        tray_ = std::make_unique<Child>(
            QStringLiteral("trayer"),
            QStringList{QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
             QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
             QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
             QStringLiteral("--transparent"), QStringLiteral("false"), QStringLiteral("--tint"),
             QStringLiteral("0x303030"), QStringLiteral("--iconspacing"), QStringLiteral("2")},
            env_, home.log(QStringLiteral("trayer")));
    }

    // Geometry of a visible window found by `xdotool search` arguments.
    std::optional<QRect> window(const QStringList& search) const {
        // Each visible window id is queried with getwindowgeometry --shell, which prints KEY=value
        // lines. Only X, Y, WIDTH and HEIGHT are used, other keys are ignored, and a value that
        // does not parse reads as 0.
        const QString ids = run(QStringLiteral("xdotool"), QStringList{QStringLiteral("search"),
                                                                      QStringLiteral("--onlyvisible")} + search, env_);
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString shell = run(QStringLiteral("xdotool"),
                                      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, env_);
            QRect r;
            for (const QString& line : shell.split(QLatin1Char('\n'))) {
                const auto kv = line.split(QLatin1Char('='));
                if (kv.size() != 2) continue;
                const int v = kv[1].toInt();
                if (kv[0] == QLatin1String("X")) r.moveLeft(v);
                if (kv[0] == QLatin1String("Y")) r.moveTop(v);
                if (kv[0] == QLatin1String("WIDTH")) r.setWidth(v);
                if (kv[0] == QLatin1String("HEIGHT")) r.setHeight(v);
            }
            // Qt's helper windows are 1 × 1.
            if (r.width() > 1 && r.height() > 1) return r;
        }
        return std::nullopt;
    }
    // The regex is anchored at both ends, so only a window named exactly "Vantorel" matches.
    std::optional<QRect> programWindow() const { return window({QStringLiteral("--name"), QStringLiteral("^Vantorel$")}); }
    QString activeWindowName() const {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, env_);
    }
    void xdotool(const QStringList& args) const { run(QStringLiteral("xdotool"), args, env_); }
    // The pointer move and the click are sent in a single xdotool call, so the click lands at
    // `at`; button 1 is the left button.
    void click(QPoint at, int button = 1) const {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QString::number(button)});
    }

    // The whole screen, read from the X server.
    QImage screenshot() const {
        // Each call opens its own connection and grabs the root window with every plane (~0u).
        // Only a depth-24 reply with at least width × height × 4 bytes is accepted; a 1024×768
        // screen, for example, needs 3,145,728 bytes. Anything else gives a null image.
        xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), nullptr);
        QImage image;
        if (xcb_connection_has_error(c) == 0) {
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                                        screen->height_in_pixels, ~0u);
            if (xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr)) {
                if (reply->depth == 24 &&
                    xcb_get_image_data_length(reply) >= screen->width_in_pixels * screen->height_in_pixels * 4) {
                    // copy() detaches the pixels from the reply buffer, which free() releases
                    // right after.
                    image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                                   QImage::Format_RGB32)
                                .copy();
                }
                free(reply);
            }
        }
        // The connection is disconnected even when it reported an error, because xcb always
        // returns a connection object that has to be released this way.
        xcb_disconnect(c);
        return image;
    }

    // The screen once it stops changing (a screen switch fades for a moment).
    QImage settledScreenshot() const {
        // Screenshots are compared in pairs, and the function returns once two in a row are equal.
        // When the 5 s run out, the latest screenshot is returned anyway, because pumpUntil's
        // result is ignored.
        QImage last = screenshot();
        pumpUntil([&] {
            QImage next = screenshot();
            const bool same = next == last;
            last = std::move(next);
            return same;
        }, 5000);
        return last;
    }

private:
    // xprop prints "not found" when the root window lacks the property. Any other output,
    // including an error from xprop itself, counts as set.
    bool xprop(const char* atom) const {
        return !run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(atom)}, env_)
                    .contains(QLatin1String("not found"));
    }

    // server_ is declared before the children, so members are destroyed with the X server last.
    testing::PrivateDisplay server_;
    QString display_;
    QProcessEnvironment env_;
    std::unique_ptr<Child> wm_;
    std::unique_ptr<Child> tray_;
};

// sway on the headless backend, with waybar as the panel when asked.
class WaylandDesktop {
public:
    // home_ is kept as a reference, so the Home must outlive this desktop, because startPanel
    // writes into it later.
    WaylandDesktop(const Home& home, const QProcessEnvironment& base) : home_(home) {
        runtime_ = home.path() + QStringLiteral("/wayland");
        QDir().mkpath(runtime_);
        const QString config = home.path() + QStringLiteral("/sway.conf");
        // The config sets up one headless output at 1280×720, with no Xwayland and no window
        // borders.
        writeText(config, QStringLiteral("output HEADLESS-1 resolution 1280x720\nxwayland disable\n"
                                         "default_border none\ndefault_floating_border none\n"));
        env_ = base;
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env_.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env_.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        // The headless backend, no libinput devices and the pixman software renderer let wlroots
        // run without any GPU or input hardware.
        env_.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        QString program = QStringLiteral("sway");
        QStringList args{QStringLiteral("-c"), config};
        // sway refuses to run as root; it runs as nobody in a folder of its own.
        if (::geteuid() == 0) {
            ::chown(QFile::encodeName(runtime_).constData(), 65534, 65534);
            ::chmod(QFile::encodeName(home.path()).constData(), 0755);
            // The result is a command like "setpriv --reuid=65534 --regid=65534 --clear-groups
            // sway -c <config>".
            args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), program} +
                   args;
            program = QStringLiteral("setpriv");
        }
        ::chmod(QFile::encodeName(runtime_).constData(), 0700);
        sway_ = std::make_unique<Child>(program, args, env_, home.log(QStringLiteral("sway")));
        // The wait lasts up to 10 s for both the display socket and the IPC socket. If the display
        // socket never appears, the constructor returns with ok_ still false and no Wayland
        // variables set.
        pumpUntil([&] { return !socket(QStringLiteral("wayland-*")).isEmpty() &&
                               !socket(QStringLiteral("sway-ipc.*")).isEmpty(); },
                  10000);
        const QString display = socket(QStringLiteral("wayland-*"));
        if (display.isEmpty()) return;
        // A full path, so clients with a runtime folder of their own find it.
        env_.insert(QStringLiteral("WAYLAND_DISPLAY"), runtime_ + QLatin1Char('/') + display);
        // SWAYSOCK is what lets swaymsg reach the compositor's IPC socket from outside.
        env_.insert(QStringLiteral("SWAYSOCK"), runtime_ + QLatin1Char('/') + socket(QStringLiteral("sway-ipc.*")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env_.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        // The headless seat has no keyboard until a virtual one comes; one
        // held for the whole test lets clients bind it before keys are typed.
        keyboard_ = std::make_unique<Child>(QStringLiteral("wtype"), QStringList{QStringLiteral("-s"),
                                                                               QStringLiteral("3600000")},
                                            env_, home.log(QStringLiteral("keyboard")));
        // ok_ becomes true only after both sockets are found and the keyboard client has been
        // started.
        ok_ = true;
    }
    // The clients go first and the compositor last.
    ~WaylandDesktop() {
        panel_.reset();
        keyboard_.reset();
        sway_.reset();
    }
    bool ok() const { return ok_; }
    const QProcessEnvironment& environment() const { return env_; }

    // waybar along the top with only its tray, at the left edge, on a dark bar.
    void startPanel() {
        const QString config = home_.path() + QStringLiteral("/waybar.json");
        const QString style = home_.path() + QStringLiteral("/waybar.css");
        // The bar is 30 pixels high, which matches panelHeight; if one changes, the other must
        // change with it.
        writeText(config, QStringLiteral("{\"layer\": \"top\", \"position\": \"top\", \"height\": 30, "
                                         "\"modules-left\": [\"tray\"], \"modules-center\": [], \"modules-right\": [], "
                                         "\"tray\": {\"icon-size\": 22, \"spacing\": 8}}"));
        writeText(style, QStringLiteral("* { font-family: DejaVu Sans; font-size: 12px; }\n"
                                        "window#waybar { background: #303030; color: #ffffff; }\n"));
        panel_ = std::make_unique<Child>(QStringLiteral("waybar"), QStringList{QStringLiteral("-c"), config,
                                                                             QStringLiteral("-s"), style},
                                         env_, home_.log(QStringLiteral("waybar")));
    }
    // Tests use this to place the tray area and the Activate coordinates.
    static constexpr int panelHeight = 30;
    QString panelLog() const { return panel_ ? panel_->log() : QString(); }

    // The compositor's window tree.
    QJsonObject tree() const {
        // If swaymsg fails or prints something that is not JSON, the result is an empty object,
        // and find on it gives nullopt.
        return QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")},
                                           env_)
                                           .toUtf8())
            .object();
    }
    // The program's window with its geometry and focus, when it is mapped.
    struct Window {
        QRect rect;
        bool focused = false;
    };
    std::optional<Window> programWindow() const { return find(tree()); }
    // grim writes the PNG to `file`, and the image is then read back from that same path.
    QImage screenshot(const QString& file) const {
        run(QStringLiteral("grim"), {file}, env_);
        return QImage(file);
    }
    // wtype -k presses and releases one named key, such as "Escape".
    void key(const QString& name) const { run(QStringLiteral("wtype"), {QStringLiteral("-k"), name}, env_); }

private:
    static void writeText(const QString& file, const QString& text) {
        QFile f(file);
        // The file is truncated before writing, and a failure to open it is silently ignored.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
    }
    // QDir::System is needed because sockets are not regular files. Lock files are skipped, so
    // among "wayland-1" and "wayland-1.lock" the result is "wayland-1"; when nothing matches, the
    // result is an empty string.
    QString socket(const QString& pattern) const {
        const auto names = QDir(runtime_).entryList({pattern}, QDir::System | QDir::Files);
        for (const QString& n : names)
            if (!n.endsWith(QLatin1String(".lock"))) return n;
        return {};
    }
    // The search is depth-first, through "nodes" and then "floating_nodes". A node matches only
    // when its name is "Vantorel" and its pid is above 0; a node without a pid reads as 0 and is
    // passed over.
    static std::optional<Window> find(const QJsonObject& node) {
        if (node.value(QStringLiteral("name")).toString() == QLatin1String("Vantorel") &&
            node.value(QStringLiteral("pid")).toInt() > 0) {
            const auto r = node.value(QStringLiteral("rect")).toObject();
            return Window{QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                                r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()),
                          node.value(QStringLiteral("focused")).toBool()};
        }
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(QString::fromLatin1(key)).toArray())
                if (auto w = find(child.toObject())) return w;
        return std::nullopt;
    }

    const Home& home_;
    QString runtime_;
    QProcessEnvironment env_;
    std::unique_ptr<Child> sway_;
    std::unique_ptr<Child> panel_;
    std::unique_ptr<Child> keyboard_;
    bool ok_ = false;
};

// The settings portal as far as the colour scheme goes, on the private bus.
class PortalStandIn final : public QDBusVirtualObject {
public:
    // The object is registered at the portal path and claims the portal's service name on `bus`;
    // whether either registration succeeded is not checked.
    PortalStandIn(QDBusConnection bus, uint scheme) : bus_(std::move(bus)), scheme_(scheme) {
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this);
        bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    QString introspect(const QString&) const override { return {}; }
    // ReadOne answers with one variant level and Read with two, so scheme 2 comes back as v(u 2)
    // and as v(v(u 2)) respectively. Any other call or setting gets an UnknownMethod error. The
    // handler always returns true, so the message is treated as handled either way.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto args = message.arguments();
        if ((message.member() == QLatin1String("ReadOne") || message.member() == QLatin1String("Read")) &&
            args.value(0).toString() == QLatin1String("org.freedesktop.appearance") &&
            args.value(1).toString() == QLatin1String("color-scheme")) {
            QVariant value = QVariant::fromValue(QDBusVariant(scheme_));
            if (message.member() == QLatin1String("Read")) value = QVariant::fromValue(QDBusVariant(value));
            connection.send(message.createReply(value));
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such setting")));
        return true;
    }
    // 1 dark, 2 light.
    void setScheme(uint scheme) {
        // The new value is stored before the signal goes out, so a Read arriving after the signal
        // sees it. The signal is sent even when the value has not changed.
        scheme_ = scheme;
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                 QStringLiteral("org.freedesktop.portal.Settings"),
                                                 QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme_));
        bus_.send(signal);
    }

private:
    QDBusConnection bus_;
    uint scheme_;
};

// The tray item of the program on the bus, as a host sees it.
struct TrayItemOnBus {
    QDBusConnection bus;
    // The item's service as the watcher lists it ("name/path" or a name).
    static QStringList registered(const QDBusConnection& bus) {
        // This is a Properties.Get on the watcher with a 2 s blocking wait. When no watcher is on
        // the bus, the reply is an error and the result is an empty list.
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                   QStringLiteral("/StatusNotifierWatcher"),
                                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("Get"));
        call << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toStringList();
    }
    // The program's item: its bus name.
    static QString service(const QDBusConnection& bus) {
        for (const QString& entry : registered(bus)) {
            // The part before the first '/' is taken, so
            // "org.kde.StatusNotifierItem-7-1/StatusNotifierItem" gives
            // "org.kde.StatusNotifierItem-7-1". Entries without that prefix, such as a bare unique
            // name, are skipped.
            const QString name = entry.section(QLatin1Char('/'), 0, 0);
            if (name.startsWith(QLatin1String("org.kde.StatusNotifierItem-"))) return name;
        }
        return {};
    }
    static QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& member,
                             const QVariantList& args) {
        // The call blocks for up to 5 s. An error reply is returned as it is, so the caller checks
        // its type.
        auto msg = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                  QStringLiteral("org.kde.StatusNotifierItem"), member);
        msg.setArguments(args);
        return bus.call(msg, QDBus::Block, 5000);
    }
};

// The pixels in `area` that differ from the panel's background: how many,
// and the share of them that are lighter than it.
struct InkLightness {
    // lighterShare runs from 0 to 1 and stays 0 when no pixel differs from the background.
    double lighterShare = 0;
    int pixels = 0;
};
inline InkLightness inkLightness(const QImage& image, QRect area, QColor background) {
    InkLightness ink;
    int lighter = 0;
    // The area is clipped to the image first, so a null image or an area off the image yields zero
    // pixels.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as ink when its channel differences add up to 40 or more. On a
            // 0x303030 background, 0x404040 differs by 3 × 16 = 48 and counts; 0x383838 differs by
            // only 24 and is skipped.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) <
                40)
                continue;
            // "Lighter" compares HSL lightness with the background's.
            if (c.lightness() > background.lightness()) ++lighter;
            ++ink.pixels;
        }
    if (ink.pixels > 0) ink.lighterShare = static_cast<double>(lighter) / ink.pixels;
    return ink;
}

} // namespace vantorel::session
