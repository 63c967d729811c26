// The real program on an X11 desktop: Xvfb, openbox, and trayer as the
// XEmbed tray, or no tray at all; xdotool plays the user.
#include <gtest/gtest.h>

#include <iostream>

#include "desktop/sessions/DesktopSession.h"

using namespace vantorel::session;

namespace {

class X11Session : public vantorel::testing::PrivateBusTest {};

// The tray's panel window along the top edge.
std::optional<QRect> trayPanel(const X11Desktop& desktop) {
    auto r = desktop.window({QStringLiteral("--class"), QStringLiteral("trayer")});
    if (r && r->top() == 0 && r->height() >= 20) return r;
    return std::nullopt;
}

// Clicks until the popover is open; a click right after the popover closed
// counts as the click that closed it, so one may be taken for that.
bool clickOpens(const X11Desktop& desktop, QPoint at) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        desktop.click(at);
        if (pumpUntil([&] { return desktop.programWindow().has_value(); }, 3000)) return true;
    }
    return false;
}

} // namespace

TEST_F(X11Session, TheIconDocksInTheTrayAClickOpensThePopoverNextToItAndEscapeOrAClickOutsideCloseIt) {
    SKIP_WITHOUT("Xvfb", "openbox", "trayer", "xdotool", "xprop");
    Home home;
    X11Desktop desktop(home, baseEnvironment(busAddress(), home.path()));
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    desktop.startTray(home);
    ASSERT_TRUE(pumpUntil([&] { return trayPanel(desktop).has_value(); }, 10000)) << "trayer did not map its panel";

    auto program = startProgram(home, desktop.environment(), QStringLiteral("program"));
    ASSERT_TRUE(pumpUntil([&] { return program->logContains(QStringLiteral("shown in the XEmbed tray")); }, 40000))
        << program->log().toStdString();
    // The panel grows to hold the icon at its right end.
    std::optional<QRect> panel;
    ASSERT_TRUE(pumpUntil([&] { return (panel = trayPanel(desktop)) && panel->right() >= 1270; }, 10000));
    const QPoint icon(panel->right() - 11, panel->center().y());

    ASSERT_TRUE(clickOpens(desktop, icon)) << program->log().toStdString();
    const QRect popover = *desktop.programWindow();
    EXPECT_EQ(popover.width(), 320);
    // Below the panel, a few pixels under the icon, and holding its column.
    EXPECT_GE(popover.top(), panel->bottom());
    EXPECT_LE(popover.top(), panel->bottom() + 12);
    EXPECT_LE(popover.left(), icon.x());
    EXPECT_GE(popover.right(), icon.x());
    EXPECT_LE(popover.right(), 1279);
    // Its content is drawn before the picture is taken.
    pumpUntil([&] {
        const QImage shot = desktop.screenshot();
        return !shot.isNull() && shot.pixelColor(popover.center()) != shot.pixelColor(10, 400);
    });
    const QString file = artefact(QStringLiteral("x11-trayer-popover.png"));
    ASSERT_TRUE(desktop.settledScreenshot().save(file));
    std::cout << "screenshot: " << file.toStdString() << std::endl;

    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(pumpUntil([&] { return !desktop.programWindow(); }, 5000)) << "Escape left the popover open";

    ASSERT_TRUE(clickOpens(desktop, icon));
    desktop.click({300, 500});
    ASSERT_TRUE(pumpUntil([&] { return !desktop.programWindow(); }, 5000)) << "a click outside left it open";
    ASSERT_TRUE(program->running()) << program->log().toStdString();
    program->stop();
    EXPECT_EQ(program->process().exitStatus(), QProcess::NormalExit) << program->log().toStdString();
    EXPECT_EQ(program->process().exitCode(), 0) << program->log().toStdString();
}

TEST_F(X11Session, WithoutATrayTheWindowShowsTheFiguresASecondLaunchBringsItBackAndALaterTrayTakesOver) {
    SKIP_WITHOUT("Xvfb", "openbox", "trayer", "xdotool", "xprop");
    Home home;
    X11Desktop desktop(home, baseEnvironment(busAddress(), home.path()));
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";

    // A battery that drains in real time where the program may have one;
    // demonstration figures otherwise.
    std::string why;
    std::optional<vantorel::scripted::ScriptedBattery> battery;
    const std::filesystem::path supplies = std::filesystem::path(home.path().toStdString()) / "power_supply";
    if (vantorel::scripted::canBindOverSys(why)) battery.emplace(supplies);
    else std::cout << "demonstration figures: " << why << std::endl;
    auto start = [&](const QString& name) {
        return startProgram(home, desktop.environment(), name, battery ? &supplies : nullptr);
    };

    auto program = start(QStringLiteral("program"));
    ASSERT_TRUE(pumpUntil([&] { return desktop.programWindow().has_value(); }, 40000))
        << program->log().toStdString();
    EXPECT_TRUE(program->logContains(QStringLiteral("no tray host"))) << program->log().toStdString();
    EXPECT_EQ(desktop.programWindow()->width(), 320);
    if (battery) {
        EXPECT_TRUE(pumpUntil([&] { return program->logContains(QStringLiteral("battery: found")); }, 10000))
            << program->log().toStdString();
    }
    pumpUntil([&] {
        const QImage shot = desktop.screenshot();
        const QRect w = *desktop.programWindow();
        return !shot.isNull() && shot.pixelColor(w.center()) != shot.pixelColor(5, 795);
    });
    const QString file = artefact(QStringLiteral("x11-no-tray-window.png"));
    ASSERT_TRUE(desktop.settledScreenshot().save(file));
    std::cout << "screenshot: " << file.toStdString() << std::endl;

    // Closed by the window manager's close, the program keeps measuring.
    desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Vantorel$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                     QStringLiteral("key"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(pumpUntil([&] { return !desktop.programWindow(); }, 5000)) << "the window did not close";
    EXPECT_TRUE(program->running());

    // Another launch hands over and ends at once; the window comes back in front.
    auto second = start(QStringLiteral("second"));
    ASSERT_TRUE(second->process().waitForFinished(40000)) << second->log().toStdString();
    EXPECT_EQ(second->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->process().exitCode(), 0) << second->log().toStdString();
    EXPECT_TRUE(second->logContains(QStringLiteral("already running; brought it forward")))
        << second->log().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return desktop.programWindow().has_value(); }, 5000));
    EXPECT_TRUE(pumpUntil([&] { return desktop.activeWindowName() == QLatin1String("Vantorel"); }, 5000))
        << desktop.activeWindowName().toStdString();

    // A tray that comes later shows the icon, and the window goes.
    desktop.startTray(home);
    EXPECT_TRUE(pumpUntil([&] { return program->logContains(QStringLiteral("shown in the XEmbed tray")); }, 10000))
        << program->log().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return !desktop.programWindow(); }, 5000));
    ASSERT_TRUE(program->running()) << program->log().toStdString();
    program->stop();
    EXPECT_EQ(program->process().exitStatus(), QProcess::NormalExit) << program->log().toStdString();
    EXPECT_EQ(program->process().exitCode(), 0) << program->log().toStdString();
}
