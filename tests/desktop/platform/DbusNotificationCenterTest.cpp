/*
 * Drives DbusNotificationCenter against FakeNotificationServer on a private session bus, with
 * NotificationActionHandler registered on the center to turn invoked actions into routes and quit
 * requests. Each test uses separate bus connections for the server and the client, posts requests
 * with add, and pumps the Qt event loop until the fake server has recorded the Notify calls or the
 * center's openCount reflects the ids the server returned. Signals sent by a stranger connection,
 * or naming an id the center never posted, must not reach the handler. The handler's work runs
 * only when the ManualExecutor is drained. The last test wires PulseReporter so that each weekly
 * pulse asks the center for its authorization.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include "desktop/platform/DbusTestSupport.h"
#include "desktop/platform/FakeNotificationServer.h"
#include "core/alerts/NotificationActionHandler.h"
#include "core/alerts/NotificationAuthorization.h"
#include "core/analytics/PulseReporter.h"
#include "core/analytics/RecordingService.h"
#include "desktop/platform/DbusNotificationCenter.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

class NotificationsDbus : public PrivateBusTest {};

// Builds request r-1 in the drain category. Its userInfo carries the groupID that a tap routes to
// and the groupName that a Quit reports; only the body varies between callers.
NotificationCenter::Request drainRequest(std::string body = "It keeps using more.") {
    return {"r-1",
            {"Player is using a lot of battery", std::move(body), "vantorel.drain",
             {{"groupID", "org.example.Player"}, {"groupName", "Player"}}}};
}

} // namespace

TEST_F(NotificationsDbus, RequestsArriveAsSentWithTheirCategoryActions) {
    auto serverBus = connect("server");
    // This server advertises both actions and body-markup; body-markup is why the body below
    // arrives escaped.
    FakeNotificationServer server(serverBus, {QStringLiteral("actions"), QStringLiteral("body-markup")});
    DbusNotificationCenter center(connect("client"));
    NotificationRouter router;
    ManualExecutor main;
    NotificationActionHandler handler(router, nullptr, {}, [](const QuitTarget&) {}, main);
    handler.registerIn(center);

    std::optional<NotificationCenter::Authorization> status;
    // The answer depends on a server being on the bus and arrives through the event loop, so the
    // test pumps until the callback has run.
    center.authorizationStatus([&](auto s) { status = s; });
    ASSERT_TRUE(pumpUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, NotificationCenter::Authorization::authorized);

    center.add(drainRequest("Quit it — that's 16 min <back> & more"));
    center.add({"r-2", {"Your laptop slept undisturbed", "It slept 8 hr.", "vantorel.night", {{"nightGapID", "x"}}}});
    center.add({"r-3", {"The adapter can't supply enough", "Plugged in.", "", {}}});
    // Both counts are awaited because the server records each Notify before its reply, carrying
    // the id, has reached the client.
    ASSERT_TRUE(pumpUntil([&] { return server.notifications.size() == 3 && center.openCount() == 3; }));

    const auto& drain = server.notifications[0];
    // Notify's arguments follow the notification spec's order: app name, replaces id (0, so a new
    // notification), icon, summary, body, actions, hints and expire timeout.
    EXPECT_EQ(drain.value(0).toString(), "Vantorel");
    EXPECT_EQ(drain.value(1).toUInt(), 0u);
    EXPECT_EQ(drain.value(3).toString(), "Player is using a lot of battery");
    // With body-markup advertised, <, > and & become entities, while the dash and the apostrophe
    // pass through unchanged.
    EXPECT_EQ(drain.value(4).toString(), "Quit it — that's 16 min &lt;back&gt; &amp; more");
    // Actions are flat key/label pairs: the default action with an empty label, then the drain
    // category's Quit.
    EXPECT_EQ(qdbus_cast<QStringList>(drain.value(5)),
              (QStringList{"default", "", "vantorel.quit", "Quit"}));
    const auto hints = qdbus_cast<QVariantMap>(drain.value(6));
    EXPECT_EQ(hints.value("desktop-entry").toString(), "vantorel");
    EXPECT_TRUE(hints.value("suppress-sound").toBool());
    // -1 leaves the expiry to the server.
    EXPECT_EQ(drain.value(7).toInt(), -1);

    // Categories without buttons, the empty category included, still carry the default action, so
    // a tap can be reported.
    EXPECT_EQ(qdbus_cast<QStringList>(server.notifications[1].value(5)), (QStringList{"default", ""}));
    EXPECT_EQ(qdbus_cast<QStringList>(server.notifications[2].value(5)), (QStringList{"default", ""}));
}

TEST_F(NotificationsDbus, OnlyOurServerAnsweringOurNotificationsReachesTheHandler) {
    auto serverBus = connect("server");
    FakeNotificationServer server(serverBus, {QStringLiteral("actions")});
    auto impostor = connect("impostor");
    DbusNotificationCenter center(connect("client"));
    NotificationRouter router;
    ManualExecutor main;
    std::vector<std::string> quits;
    NotificationActionHandler handler(router, nullptr, {}, [&](const QuitTarget& t) { quits.push_back(t.name); },
                                      main);
    handler.registerIn(center);
    pumpFor(100); // let the match rules reach the bus

    center.add(drainRequest("A & B"));
    ASSERT_TRUE(pumpUntil([&] { return center.openCount() == 1; }));
    EXPECT_EQ(server.notifications[0].value(4).toString(), "A & B") << "no markup, no escaping";

    // A stranger's signal for our id, and the server's signal for an id we never posted.
    FakeNotificationServer::emitFrom(impostor, "ActionInvoked", {uint(7), QStringLiteral("vantorel.quit")});
    // The fake server answered the first Notify with 7, so 7 is ours and 99 was never posted.
    server.emit("ActionInvoked", {uint(99), QStringLiteral("vantorel.quit")});
    pumpFor(150);
    // The handler delivers quits through main, so nothing reaches quits until main is drained;
    // draining here shows the two signals queued nothing.
    main.drain();
    EXPECT_TRUE(quits.empty());

    server.emit("ActionInvoked", {uint(7), QStringLiteral("vantorel.quit")});
    // main is drained on each pump pass, because the signal must first arrive through the event
    // loop and only then queues the quit.
    ASSERT_TRUE(pumpUntil([&] {
        main.drain();
        return !quits.empty();
    }));
    // The quit target's name is the groupName from drainRequest's userInfo.
    EXPECT_EQ(quits, std::vector<std::string>{"Player"});
    // Acted on, it is withdrawn from the server and forgotten: a second Quit does nothing.
    EXPECT_EQ(center.openCount(), 0u);
    // The center's CloseNotification call reaches the server asynchronously, hence the pump.
    ASSERT_TRUE(pumpUntil([&] { return server.closed == std::vector<uint>{7}; }));
    server.emit("ActionInvoked", {uint(7), QStringLiteral("vantorel.quit")});
    pumpFor(150);
    main.drain();
    EXPECT_EQ(quits.size(), 1u);

    // Closing forgets a notification: a later action for it does nothing.
    center.add(drainRequest());
    ASSERT_TRUE(pumpUntil([&] { return center.openCount() == 1; }));
    // The arguments are the id and a reason.
    FakeNotificationServer::emitFrom(impostor, "NotificationClosed", {uint(8), uint(2)});
    pumpFor(100);
    EXPECT_EQ(center.openCount(), 1u) << "a stranger cannot close it";
    server.emit("NotificationClosed", {uint(8), uint(3)});
    ASSERT_TRUE(pumpUntil([&] { return center.openCount() == 0; }));
    server.emit("ActionInvoked", {uint(8), QStringLiteral("vantorel.quit")});
    pumpFor(150);
    main.drain();
    // Once closed, id 8 no longer maps to a request, so the quit count stays at one.
    EXPECT_EQ(quits.size(), 1u);
}

TEST_F(NotificationsDbus, TapOnTheNotificationOpensTheStatistics) {
    auto serverBus = connect("server");
    // The server advertises no capabilities at all, yet the default action is still honoured when
    // the server invokes it.
    FakeNotificationServer server(serverBus, {});
    DbusNotificationCenter center(connect("client"));
    NotificationRouter router;
    ManualExecutor main;
    NotificationActionHandler handler(router, nullptr, {}, [](const QuitTarget&) {}, main);
    handler.registerIn(center);
    pumpFor(100);
    center.add(drainRequest());
    ASSERT_TRUE(pumpUntil([&] { return center.openCount() == 1; }));
    // "default" is the key for a click on the notification itself; the handler turns it into a
    // route.
    server.emit("ActionInvoked", {uint(7), QStringLiteral("default")});
    ASSERT_TRUE(pumpUntil([&] {
        main.drain();
        return router.route().has_value();
    }));
    // appID comes from the groupID in the request's userInfo.
    EXPECT_EQ(router.route()->appID, "org.example.Player");
}

TEST_F(NotificationsDbus, NoServerMeansUnknownAndNothingPosted) {
    // No FakeNotificationServer is created, so nothing owns the notification service name on this
    // bus.
    DbusNotificationCenter center(connect("client"));
    std::optional<NotificationCenter::Authorization> status;
    std::optional<bool> granted;
    center.authorizationStatus([&](auto s) { status = s; });
    center.requestPermissionIfNeeded([&](bool g) { granted = g; });
    ASSERT_TRUE(pumpUntil([&] { return status && granted; }));
    // With no server answering, the status is notDetermined rather than authorized.
    EXPECT_EQ(*status, NotificationCenter::Authorization::notDetermined);
    // The permission request reports false when no server is there.
    EXPECT_FALSE(*granted);
    center.add(drainRequest());
    // 200 ms gives any stray reply time to arrive before openCount is checked.
    pumpFor(200);
    EXPECT_EQ(center.openCount(), 0u);

    // Shuts the private bus down under the live connection; after that the center must still run
    // the status callback, again with notDetermined, or pumpUntil fails.
    bus_.shutDown();
    center.add(drainRequest()); // a dead bus is quiet too
    std::optional<NotificationCenter::Authorization> after;
    center.authorizationStatus([&](auto s) { after = s; });
    ASSERT_TRUE(pumpUntil([&] { return after.has_value(); }));
    EXPECT_EQ(*after, NotificationCenter::Authorization::notDetermined);
}

// The weekly pulse asks the centre when it goes, as the program wires it: a
// notification server that starts after the program is seen by the next
// pulse, not only at the next launch.
TEST_F(NotificationsDbus, TheWeeklyPulseSeesAServerStartedAfterTheProgram) {
    DbusNotificationCenter center(connect("client"));
    MemoryPreferences defaults;
    ManualClock clock(Instant::fromSeconds(1'741'330'800));
    RecordingService service;
    UsageCounters counters(defaults);
    FunnelTracker funnel(service, counters, defaults, clock);
    PulseReporter::Sources sources;
    // notifyAuth stages a new query through NotificationAuthorization each time the reporter asks,
    // passing the reporter's reply callback along.
    sources.notifyAuth = [&](std::function<void(NotifyAuth)> reply) {
        NotificationAuthorization::stage(center, std::move(reply));
    };
    PulseReporter reporter(funnel, counters, std::move(sources));
    // Collects the notifyAuth parameter from every Pulse.week event the RecordingService has sent,
    // in order.
    const auto pulses = [&] {
        std::vector<std::string> answers;
        for (const auto& e : service.sent())
            if (e.name == "Pulse.week") answers.push_back(e.parameters.at("Pulse.notifyAuth"));
        return answers;
    };
    const auto closeAWeek = [&] {
        // Records a battery day, then moves the clock 604,800 s (7 × 86,400, one week) and lets
        // the reporter check whether a pulse is due.
        defaults.setStringList(UsageCounters::batteryDaysKey, {"2025-3-1"});
        clock.advance(std::chrono::seconds(604'800));
        reporter.reportIfDue(clock.now());
    };
    reporter.reportIfDue(clock.now()); // the first week starts

    closeAWeek();
    // The authorization answer arrives through the event loop, so the pulse shows up only after
    // pumping.
    ASSERT_TRUE(pumpUntil([&] { return pulses().size() == 1; }));
    // The server joins the bus only now, between the first pulse and the second.
    FakeNotificationServer server(connect("server"), {QStringLiteral("actions")});
    closeAWeek();
    ASSERT_TRUE(pumpUntil([&] { return pulses().size() == 2; }));
    // No server reads as unknown; a server that answers reads as granted.
    EXPECT_EQ(pulses(), (std::vector<std::string>{"unknown", "granted"}));
}
