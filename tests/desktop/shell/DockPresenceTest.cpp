/*
 * Tests DockPresence, which counts tracked windows that are shown and not closed, sets the policy
 * to regular while any is open and to accessory when none are, and after prepareForWindow brings
 * the next shown window forward once it is on screen. Windows tracks two plain 200 by 100 widgets
 * and records each bring-forward result and the number of policy changes, and each test starts the
 * application first.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/shell/DockPresence.h"
#include "desktop/shell/ShellTestApp.h"

using namespace vantorel;
using Policy = DockPresence::Policy;

namespace {

struct Windows {
    DockPresence presence;
    std::vector<bool> forward; // found, per bring-forward
    int policyChanges = 0;
    std::unique_ptr<QWidget> stats = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> settings = std::make_unique<QWidget>();
    Windows() {
        stats->resize(200, 100);
        settings->resize(200, 100);
        presence.track(*stats);
        presence.track(*settings);
        QObject::connect(&presence, &DockPresence::broughtForward, [this](bool found) { forward.push_back(found); });
        QObject::connect(&presence, &DockPresence::policyChanged, [this](Policy) { ++policyChanges; });
    }
};

} // namespace

TEST(DockPresence, CountsWindowsOnShowAndCloseButNotOnMinimising) {
    shelltest::ensureApp();
    Windows w;
    std::vector<Policy> changes;
    QObject::connect(&w.presence, &DockPresence::policyChanged, [&](Policy p) { changes.push_back(p); });

    struct Step {
        const char* name;
        std::function<void()> act;
        int open;
        Policy policy;
    };
    // Each step is followed by a pump and then checked against the expected open count and policy;
    // minimising, whether by Qt or through the window states, never changes the count.
    const std::vector<Step> steps = {
        {"statistics shown", [&] { w.stats->show(); }, 1, Policy::regular},
        {"settings shown", [&] { w.settings->show(); }, 2, Policy::regular},
        {"settings minimised", [&] { w.settings->showMinimized(); }, 2, Policy::regular},
        {"settings restored", [&] { w.settings->showNormal(); }, 2, Policy::regular},
        {"settings minimised by the desktop",
         [&] { w.settings->windowHandle()->setWindowStates(Qt::WindowMinimized); }, 2, Policy::regular},
        {"settings restored by the desktop",
         [&] { w.settings->windowHandle()->setWindowStates(Qt::WindowNoState); }, 2, Policy::regular},
        {"settings closed", [&] { w.settings->close(); }, 1, Policy::regular},
        {"statistics closed", [&] { w.stats->close(); }, 0, Policy::accessory},
        {"a stray report of a closing", [&] { w.presence.windowDisappeared(); }, 0, Policy::accessory},
        {"statistics shown again", [&] { w.stats->show(); }, 1, Policy::regular},
        {"statistics destroyed while shown", [&] { w.stats.reset(); }, 0, Policy::accessory},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        shelltest::pump();
        EXPECT_EQ(w.presence.openWindows(), s.open);
        EXPECT_EQ(w.presence.policy(), s.policy);
    }
    // Eleven steps produce just these four changes, one for each time the count moves between zero
    // and nonzero.
    EXPECT_EQ(changes, (std::vector<Policy>{Policy::regular, Policy::accessory, Policy::regular, Policy::accessory}))
        << "the policy changes only when it differs";
}

TEST(DockPresence, ARequestedWindowIsBroughtForwardOnceItIsOnScreen) {
    shelltest::ensureApp();
    Windows w;

    w.presence.prepareForWindow();
    // prepareForWindow switches to regular before any window exists, while the count stays at
    // zero.
    EXPECT_EQ(w.presence.policy(), Policy::regular) << "before the window exists";
    EXPECT_TRUE(w.presence.pendingActivation());
    EXPECT_EQ(w.presence.openWindows(), 0);

    w.settings->show();
    // Showing clears the request at once, but the window is brought forward only later, after
    // pumping.
    EXPECT_FALSE(w.presence.pendingActivation());
    EXPECT_EQ(w.forward.size(), 0u) << "not before the window has been shown to its end";
    ASSERT_TRUE(shelltest::pumpUntil([&] { return w.forward.size() == 1; }));
    EXPECT_TRUE(w.forward.at(0));
    EXPECT_TRUE(w.settings->windowHandle()->isExposed());
    // Waits up to 500 ms for focus without asserting it; the next line checks.
    shelltest::pumpUntil([&] { return QGuiApplication::focusWindow() == w.settings->windowHandle(); }, 500);
    EXPECT_EQ(QGuiApplication::focusWindow(), w.settings->windowHandle());

    w.settings->close();
    // The last open window closing drops the policy to accessory.
    EXPECT_EQ(w.presence.policy(), Policy::accessory);
}

TEST(DockPresence, AWindowShownWithoutARequestCountsButIsNotBroughtForward) {
    shelltest::ensureApp();
    Windows w;
    w.stats->show();
    shelltest::pump();
    EXPECT_EQ(w.presence.openWindows(), 1);
    EXPECT_EQ(w.presence.policy(), Policy::regular);
    EXPECT_EQ(w.forward.size(), 0u);
    w.stats->close();
}

TEST(DockPresence, ARequestWhoseWindowNeverShowsWaitsForTheNextWindow) {
    shelltest::ensureApp();
    Windows w;
    w.presence.prepareForWindow();
    w.presence.prepareForWindow();
    // The first request switches to regular; the second finds it already regular.
    EXPECT_EQ(w.policyChanges, 1) << "repeated requests make no second change";
    shelltest::pump();
    // The request survives pumping while no window shows.
    EXPECT_TRUE(w.presence.pendingActivation());

    // Any tracked window meets the waiting request, here the statistics window.
    w.stats->show();
    ASSERT_TRUE(shelltest::pumpUntil([&] { return w.forward.size() == 1; }));
    EXPECT_FALSE(w.presence.pendingActivation());
    w.stats->close();
}
