/*
 * Checks that NotificationRouteHandler turns each route the NotificationRouter holds into calls on
 * its targets. The Shell fixture records each target call as a string, together with the
 * DockPresence state at the moment the window opens. The handler runs each route on the
 * ManualExecutor, so nothing happens until drain(). After draining, the tests compare the calls in
 * order, check that the route is cleared and that one tracked window is open. They also cover a
 * route set before the handler exists and a tap made after it is destroyed.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "desktop/shell/NotificationRouteHandler.h"
#include "desktop/shell/ShellTestApp.h"

using namespace vantorel;

namespace {

// Records what the handler drives, with the presence as the window finds it.
struct Shell {
    NotificationRouter router;
    DockPresence presence;
    ManualExecutor main;
    QWidget stats;
    std::vector<std::string> calls;

    Shell() {
        stats.resize(200, 100);
        presence.track(stats);
    }

    // Every callback captures this, so the Shell must outlive any handler built from these
    // targets.
    NotificationRouteHandler::Targets targets() {
        NotificationRouteHandler::Targets t;
        t.selectApplication = [this](const std::optional<std::string>& app) {
            calls.push_back("select " + app.value_or("none"));
        };
        t.requestNight = [this](const SessionGap& gap) { calls.push_back("night " + gap.id()); };
        t.openWindow = [this](const std::string& id) {
            // The presence is read at the moment of opening, so "requested regular" in the
            // expectations shows that the handler asked for activation and set the policy before
            // it called openWindow.
            calls.push_back(std::string("open ") + id + (presence.pendingActivation() ? " requested" : "") + " " +
                            DockPresence::policyName(presence.policy()));
            stats.show();
        };
        return t;
    }
};

SessionGap night() {
    SessionGap gap;
    // The expected night entry is built from this start instant, since the gap's id is what
    // requestNight records.
    gap.startedAt = Instant::fromMillis(1'740'787'200'000); // 2025-03-01T00:00:00Z
    gap.endedAt = Instant::fromMillis(1'740'816'000'000);
    return gap;
}

} // namespace

// For an application, the selection comes before the open; for a night, the open comes before the
// night request. In every case one drain delivers it all.
TEST(NotificationRouteHandler, RoutesOpenTheStatisticsWindowInTheirOrderAndAreCleared) {
    shelltest::ensureApp();
    struct Case {
        const char* name;
        std::function<void(NotificationRouter&)> tap;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"application",
         [](NotificationRouter& r) { r.openStats(std::string("org.example.Editor")); },
         {"select org.example.Editor", "open stats requested regular"}},
        {"no application", [](NotificationRouter& r) { r.openStats(std::nullopt); },
         {"select none", "open stats requested regular"}},
        {"night", [](NotificationRouter& r) { r.openNight(night()); },
         {"open stats requested regular", "night 2025-03-01T00:00:00Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        // Built after the Shell and destroyed at the end of the iteration, before the Shell it
        // points into.
        NotificationRouteHandler handler(s.router, s.presence, s.targets(), s.main);
        c.tap(s.router);
        // The tap only posts work to the executor; the targets run when the main executor drains.
        EXPECT_TRUE(s.calls.empty()) << "handled on the main thread's turn";
        s.main.drain();
        EXPECT_EQ(s.calls, c.expected);
        // Handling consumes the route, so the router holds nothing afterwards.
        EXPECT_EQ(s.router.route(), std::nullopt);
        EXPECT_EQ(s.presence.openWindows(), 1);
        s.stats.close();
    }
}

TEST(NotificationRouteHandler, TwoTapsForOneApplicationOpenTheWindowTwice) {
    shelltest::ensureApp();
    Shell s;
    NotificationRouteHandler handler(s.router, s.presence, s.targets(), s.main);
    s.router.openStats(std::string("org.example.Editor"));
    // Draining between taps makes each tap a separate route; the second tap for the same
    // application is not merged, so all four calls appear.
    s.main.drain();
    s.router.openStats(std::string("org.example.Editor"));
    s.main.drain();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"select org.example.Editor", "open stats requested regular",
                                                 "select org.example.Editor", "open stats requested regular"}));
    s.stats.close();
}

TEST(NotificationRouteHandler, ARouteThatArrivedBeforeInstallIsDeliveredOnceAtInstall) {
    shelltest::ensureApp();
    Shell s;
    s.router.openStats(std::string("org.example.Mail"));
    {
        NotificationRouteHandler handler(s.router, s.presence, s.targets(), s.main);
        s.main.drain();
        // A second drain adds nothing, so a route that was already pending is delivered once.
        s.main.drain();
    }
    EXPECT_EQ(s.calls, (std::vector<std::string>{"select org.example.Mail", "open stats requested regular"}));
    EXPECT_EQ(s.router.route(), std::nullopt);

    // Gone with its handler: a later tap waits for the next one.
    s.router.openStats(std::string("org.example.Mail"));
    // With no handler installed, draining runs nothing and the route stays pending in the router.
    s.main.drain();
    EXPECT_EQ(s.calls.size(), 2u);
    EXPECT_TRUE(s.router.route());
    s.stats.close();
}
