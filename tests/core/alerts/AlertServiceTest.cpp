/*
 * Exercises AlertService through a fixture that gives it an in-memory database, a scripted
 * aggregation stub, a fake notification center, a manual clock and two manual executors. The
 * hungry-app path is driven by setting the stub's impacts, publishing a power reading and calling
 * evaluate, which drains the queue executor and then the main one. The adapter path is driven by
 * play, which feeds timed charge samples straight to evaluateCharge and checks the alert and the
 * running notification count after each sample. Table-driven cases pin down winner choice,
 * notification text, spacing, gates, debouncing, logging and listener lifetime.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <thread>


#include "FakeNotificationCenter.h"
#include "core/alerts/AlertService.h"
#include "core/alerts/NotificationFunnel.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/support/Log.h"
#include "support/LogCapture.h"

using vantorel::testing::LogCapture;

using namespace vantorel;

namespace {

using Kind = NotificationPolicy::Kind;
// A fixed start instant for every fixture's clock; play turns each sample's offset into an advance
// from it.
const Instant t0 = Instant::fromMillis(1'740'787'200'000);

// Aggregation stub that returns the scripted impacts, counts how often the service actually
// aggregates and records the promise base it was given. Every call also checks that the service
// asks for at least two windows, and the other queries return zero or nothing.
class Aggregation final : public EnergyAggregationServiceProtocol {
public:
    std::vector<GroupHistoricalImpact> impacts;
    // Mutable because the counting override is const.
    mutable std::atomic<int> calls{0};
    mutable std::optional<double> lastPromiseBase;

    double horizonMinutes(const std::vector<EnergyWindow>&) const override { return 0; }
    std::optional<double> stretchFactor(double, double, double) const override { return std::nullopt; }
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>&,
                                                             std::optional<FloorBounds>, int minWindows,
                                                             std::optional<double> promiseBase) const override {
        ++calls;
        EXPECT_EQ(minWindows, 2);
        lastPromiseBase = promiseBase;
        return impacts;
    }
    double groupEnergyWh(const std::vector<EnergyWindow>&, const std::string&) const override { return 0; }
    using EnergyAggregationServiceProtocol::historicalGroupImpact;
};

// Records each notification kind the service reports as shown; taps are ignored.
struct CountingFunnel final : NotificationFunnel {
    std::vector<Kind> shown;
    void noteNotificationShown(Kind k) override { shown.push_back(k); }
    void noteNotificationTapped(Kind) override {}
};

// Builds a group whose name is key plus " App" and whose one bundle id is "org.example." plus key.
// key is moved into g.key only after both have been built from it.
GroupHistoricalImpact group(std::string key, std::optional<double> minutes, std::optional<double> share = {},
                            bool trusted = true) {
    GroupHistoricalImpact g;
    g.name = key + " App";
    g.bundleIDs = {"org.example." + key};
    g.key = std::move(key);
    g.savedMinutes = minutes;
    g.savedPctOfLife = share;
    g.savingsTrusted = trusted;
    return g;
}

// Members are built in declaration order, so the service, created in the constructor body, finds
// every dependency ready. Each test builds a fresh fixture, so no spacing or policy state carries
// over between cases.
struct AlertFixture {
    ManualClock clock{t0};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    Aggregation aggregation;
    LiveBatteryService live;
    AppSettings settings{prefs};
    SharedNotificationPolicy policy;
    FakeNotificationCenter center;
    ManualExecutor main, queue;
    CountingFunnel funnel;
    std::set<std::string> notRunning, foreground;
    std::shared_ptr<AlertService> service;

    AlertFixture() {
        // The application callbacks: a group counts as running unless its key is in notRunning,
        // the front check is true when any given id is in foreground, and the last value is the
        // program's own bundle id.
        AlertService::Applications apps{
            [this](const GroupHistoricalImpact& g) { return !notRunning.contains(g.key); },
            [this](const std::vector<std::string>& ids) {
                for (const auto& id : ids)
                    if (foreground.contains(id)) return true;
                return false;
            },
            std::string("org.example.Vantorel")};
        service = std::make_shared<AlertService>(*db, aggregation, live, settings, policy, center, prefs, apps, clock,
                                                 main, queue, &funnel);
    }

    // Publishes a live reading taken now. remaining is the time left in minutes, and the service
    // passes it on as the promise base (200 in, 200 out in the spacing test).
    void power(std::optional<PowerSource> source, std::optional<double> remaining = 240) {
        LiveBattery b;
        b.snapshot.timestamp = clock.now();
        b.snapshot.timeRemainingMin = remaining;
        b.powerSource = source;
        live.update(b);
    }
    // The queue is drained before main, so any result the queue hands to main is delivered within
    // this one call.
    void evaluate() {
        service->evaluate();
        queue.drain();
        main.drain();
    }
    void advance(double s) { clock.advance(durationFromSeconds(s)); }
};

} // namespace

TEST(AlertService, PicksTheNotifiedGroupAndTheBiggestWin) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto hardware = group("hw", 90);
    hardware.isHardware = true;
    auto own = group("self", 80);
    // Uppercase on purpose: the match against the program's own id ignores case.
    own.bundleIDs = {"ORG.EXAMPLE.VANTOREL"};
    // Untrusted savings: the group may still be notified, but it adds no win and gets the generic
    // body.
    auto unattributed = group("rest", 20, {}, false);
    unattributed.isUnattributed = true;

    struct Case {
        const char* name;
        std::vector<GroupHistoricalImpact> impacts;
        std::vector<std::string> hidden;
        std::set<std::string> notRunning;
        std::optional<std::string> winner;
        std::optional<std::int64_t> biggestWin;
        std::string body;
    };
    // The body used when no minutes can be promised.
    const std::string generic = "It keeps using more. Consider closing it.";
    const Case cases[] = {
        {"15.6 minutes truncate for the win and round for the body", {group("a", 15.6)}, {}, {}, "a", 15,
         "It keeps using more. Quit it — that's 16 min back at the current charge."},
        {"14.9 minutes with 0.12 of life is a candidate", {group("a", 14.9, 0.12)}, {}, {}, "a", 14,
         "It keeps using more. Quit it — that's 15 min back at the current charge."},
        {"14.9 minutes without a share is not", {group("a", 14.9)}, {}, {}, std::nullopt, 14, ""},
        {"8 minutes is a win but no notification", {group("a", 8)}, {}, {}, std::nullopt, 8, ""},
        {"equal savings keep the aggregation's order", {group("a", 20), group("b", 20)}, {}, {}, "a", 20, ""},
        {"the largest saving wins", {group("a", 16), group("b", 40)}, {}, {}, "b", 40, ""},
        {"a hidden winner is skipped", {group("a", 40), group("b", 20)}, {"a"}, {}, "b", 40, ""},
        {"hardware and the program itself never win", {hardware, own, group("a", 16)}, {}, {}, "a", 80, ""},
        {"untrusted and unattributed groups notify with the generic body", {unattributed}, {}, {}, "rest",
         std::nullopt, generic},
        {"a share with 0.4 minutes gets the generic body", {group("a", 0.4, 0.2)}, {}, {}, "a", std::nullopt,
         generic},
        {"a saving that is not a number counts as none", {group("a", nan, 0.2), group("b", nan)}, {}, {}, "a",
         std::nullopt, generic},
        {"a stopped group is no win but may be notified", {group("a", 30)}, {}, {"a"}, "a", std::nullopt, ""},
        {"nothing to judge", {}, {}, {}, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertFixture f;
        f.aggregation.impacts = c.impacts;
        f.notRunning = c.notRunning;
        // Hidden apps are stored in preferences under the hidden-apps store's key, where the
        // service looks for them.
        if (!c.hidden.empty()) f.prefs.setStringList(HiddenAppsStore::key, c.hidden);
        f.power(PowerSource::battery);
        f.evaluate();
        EXPECT_EQ(f.service->biggestWinMinutes(), c.biggestWin);
        if (c.winner) {
            // The alert names the winning group by its key.
            EXPECT_EQ(f.service->alert(), (AlertService::Alert{AlertService::Kind::hungryApp, *c.winner}));
            ASSERT_EQ(f.center.requests.size(), 1u);
            const auto& content = f.center.requests[0].content;
            EXPECT_EQ(content.title, *c.winner + " App is using a lot of battery");
            // An empty expected body leaves the body unchecked.
            if (!c.body.empty()) {
                EXPECT_EQ(content.body, c.body);
            }
            EXPECT_EQ(content.categoryIdentifier, "vantorel.drain");
            // The application as it was measured: its identifiers and its processes (none sampled here).
            EXPECT_EQ(content.userInfo, (std::map<std::string, std::string>{{"groupID", *c.winner},
                                                                            {"groupName", *c.winner + " App"},
                                                                            {"bundleIDs", "org.example." + *c.winner},
                                                                            {"processes", ""}}));
            // Each winner reports exactly one drain notification to the funnel.
            EXPECT_EQ(f.funnel.shown, std::vector<Kind>{Kind::drain});
        } else {
            EXPECT_EQ(f.service->alert(), std::nullopt);
            EXPECT_TRUE(f.center.requests.empty());
        }
    }
}

// The first evaluation at t aggregates with the 200 minutes left as its promise base. Later
// evaluations aggregate again only once 180 s have passed since the last aggregation. A switch to
// mains in between clears the win but does not restart that interval, so t + 120 is skipped and t
// + 180 runs.
TEST(AlertService, EvaluatesAtMostEvery180SecondsAndOnlyOnBattery) {
    AlertFixture f;
    f.aggregation.impacts = {group("a", 8)};
    f.power(PowerSource::battery, 200);
    f.evaluate();
    EXPECT_EQ(f.aggregation.calls, 1);
    EXPECT_EQ(f.aggregation.lastPromiseBase, 200);
    EXPECT_EQ(f.service->biggestWinMinutes(), 8);

    f.advance(100);
    f.evaluate();
    EXPECT_EQ(f.aggregation.calls, 1) << "a second window 100 s later changes nothing";

    // Mains from t + 60 to t + 100 clears the state but not the spacing.
    f.power(PowerSource::ac);
    f.evaluate();
    EXPECT_EQ(f.service->biggestWinMinutes(), std::nullopt);
    f.advance(20);
    f.power(PowerSource::battery);
    f.evaluate();
    EXPECT_EQ(f.aggregation.calls, 1) << "t + 120";
    f.advance(60);
    f.evaluate();
    EXPECT_EQ(f.aggregation.calls, 2) << "t + 180";

    // With no known source and the interval long past, there is still no aggregation, because only
    // battery counts.
    f.power(std::nullopt);
    f.advance(600);
    f.evaluate();
    EXPECT_EQ(f.aggregation.calls, 2) << "an unknown source is not battery";
}

// Every case ends with the same standing alert and win; only whether a notification is posted
// changes. An app in front, notifications turned off or a denied center blocks the post, and
// provisional counts as granted. An undetermined status asks once and posts only if access is
// granted.
TEST(AlertService, NotificationGatesLeaveTheAlertStanding) {
    struct Case {
        const char* name;
        bool foreground = false;
        bool enabled = true;
        NotificationCenter::Authorization status = NotificationCenter::Authorization::authorized;
        bool grant = true;
        bool posted = true;
        int asked = 0;
    };
    using A = NotificationCenter::Authorization;
    const Case cases[] = {
        {"posted", false, true, A::authorized, true, true, 0},
        {"provisional counts as granted", false, true, A::provisional, true, true, 0},
        {"a regular application is not notified about", true, true, A::authorized, true, false, 0},
        {"notifications off", false, false, A::authorized, true, false, 0},
        {"denied", false, true, A::denied, true, false, 0},
        {"asked and granted", false, true, A::notDetermined, true, true, 1},
        {"asked and refused", false, true, A::notDetermined, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertFixture f;
        // The group's bundle id is in front, so the front callback reports true for it.
        if (c.foreground) f.foreground = {"org.example.a"};
        f.settings.notificationsEnabled.set(c.enabled);
        f.center.status = c.status;
        f.center.grantOnRequest = c.grant;
        f.aggregation.impacts = {group("a", 30)};
        f.power(PowerSource::battery);
        f.evaluate();
        EXPECT_EQ(f.service->alert(), (AlertService::Alert{AlertService::Kind::hungryApp, "a"}));
        EXPECT_EQ(f.service->biggestWinMinutes(), 30);
        EXPECT_EQ(f.center.requests.size(), c.posted ? 1u : 0u);
        EXPECT_EQ(f.center.authorizationRequests, c.asked);
        EXPECT_EQ(f.policy.policy().lastNotificationAt.has_value(), c.posted) << "recorded only when posted";
    }
}

// After the first post at t, the table shows two gaps kept by the shared policy: any group waits
// 1200 s after the last post, and the same group waits 3600 s after its own. Tracing it: b at 1000
// is too soon; a at 1200 is inside its own gap; b at 1400 posts; a at 2700 is still within 3600; a
// at 3600 posts; b at 3700 comes only 100 s after a.
TEST(AlertService, GroupsAreSpacedByTheSharedPolicy) {
    AlertFixture f;
    f.aggregation.impacts = {group("a", 30)};
    f.power(PowerSource::battery);
    f.evaluate();
    ASSERT_EQ(f.center.requests.size(), 1u);

    struct Step {
        double at;
        const char* winner;
        std::size_t posted;
    };
    const Step steps[] = {
        {1000, "b", 1}, // nobody before t + 1200
        {1200, "a", 1}, // the same group not before t + 3600
        {1400, "b", 2},
        {2700, "a", 2},
        {3600, "a", 3},
        {3700, "b", 3}, // "a" went out 100 s ago
    };
    // at holds the current offset, so each step advances only by the difference to its own time.
    double at = 0;
    for (const auto& s : steps) {
        f.advance(s.at - at);
        at = s.at;
        // Replacing the impacts makes the step's group the only candidate.
        f.aggregation.impacts = {group(s.winner, 30)};
        f.evaluate();
        EXPECT_EQ(f.center.requests.size(), s.posted) << s.at;
    }
}

namespace {

// One charge reading for play: the offset in seconds from t0, the power source, the pack power in
// watts (negative while draining) and the charge percent. It also holds what to expect afterwards:
// whether the adapter alert stands and how many notifications have been posted in total.
struct Sample {
    double at;
    std::optional<PowerSource> source;
    std::optional<double> watts;
    double charge;
    bool alert;
    std::size_t notifications;
};

// delivered and rated default to 25 W and 30 W and apply to every sample in one call.
void play(AlertFixture& f, const std::vector<Sample>& samples, std::optional<double> delivered = 25,
          std::optional<std::int64_t> rated = 30) {
    for (const auto& s : samples) {
        // Advances by the gap between the sample's offset and the clock's current offset, so
        // sample offsets are absolute from t0.
        f.advance(s.at - f.clock.now().secondsSince(t0));
        LiveBattery live;
        live.snapshot.timestamp = f.clock.now();
        // Each reading covers the last second before now.
        live.snapshot.measuredSince = f.clock.now().addingSeconds(-1);
        live.snapshot.power = s.watts;
        live.snapshot.chargePercent = s.charge;
        live.snapshot.adapterDeliveredWatts = delivered;
        live.snapshot.adapterWatts = rated;
        live.powerSource = s.source;
        // The reading goes straight to evaluateCharge, so only main needs draining; the queue and
        // the hungry-app path are not involved.
        f.service->evaluateCharge(live);
        f.main.drain();
        // Only an adapterShort alert for "adapter" compares as true; any other alert or none
        // compares as false.
        const std::optional<AlertService::Alert> adapterAlert{{AlertService::Kind::adapterShort, "adapter"}};
        EXPECT_EQ(f.service->alert() == adapterAlert, s.alert) << "t + " << s.at;
        // Counts all posts so far, including any from earlier hungry-app steps.
        EXPECT_EQ(f.center.requests.size(), s.notifications) << "t + " << s.at;
    }
}

constexpr auto ac = PowerSource::ac;
constexpr auto battery = PowerSource::battery;

} // namespace

// From the table: three short readings in a row (0, 10, 20) confirm a shortfall, but the alert
// waits until the charge falls below the charge where the shortfall began (80 to 79.6). A reading
// that is not short ends the alert and forgets that start charge. A battery reading ends the
// stretch, so the shortfall at 120 notifies again, while the one at 70 did not.
TEST(AlertService, AdapterShortfallIsDebouncedAndAnnouncedOncePerStretch) {
    AlertFixture f;
    play(f, {
                {0, ac, -5, 80, false, 0},
                {10, ac, -5, 80, false, 0},
                {20, ac, -5, 80, false, 0},   // confirmed, but the charge has not fallen yet
                {30, ac, -5, 79.6, true, 1},  // below the start: alert and notification
                {40, ac, -5, 79.5, true, 1},  // one notification per stretch
                {50, ac, -2, 79.4, false, 1}, // not short: the start charge is forgotten
                {60, ac, -5, 79.4, false, 1}, // new start charge 79.4
                {70, ac, -5, 79.3, true, 1},  // back, without a second notification
                {80, battery, -8, 79.2, false, 1},
                {90, ac, -5, 79.1, false, 1},
                {100, ac, -5, 79.1, false, 1},
                {110, ac, -5, 79.1, false, 1},
                {120, ac, -5, 79.0, true, 2}, // unplugged in between: a new stretch
            });
    EXPECT_EQ(f.funnel.shown, (std::vector<Kind>{Kind::adapter, Kind::adapter}));
    // Unlike the drain notification, the adapter notification carries no category and no user
    // info.
    const auto& content = f.center.requests[0].content;
    EXPECT_EQ(content.title, "The adapter can't supply enough");
    EXPECT_TRUE(content.categoryIdentifier.empty());
    EXPECT_TRUE(content.userInfo.empty());
}

// From the cases: -3.0 W and -2.9 W are not short while -5 W is, a power that is not a number is
// not short, and without a delivered figure a shortfall is never confirmed. With the setting off,
// the alert still stands but nothing is posted.
TEST(AlertService, AdapterShortfallEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<double> watts;
        std::optional<double> delivered;
        bool setting;
        bool alert;
        std::size_t notifications;
    };
    const Case cases[] = {
        {"-3.0 W is not short", -3.0, 25, true, false, 0},
        {"-2.9 W is not short", -2.9, 25, true, false, 0},
        {"not a number is not short", nan, 25, true, false, 0},
        {"no delivered watts never confirms", -8, std::nullopt, true, false, 0},
        {"setting off: alert without notification", -5, 25, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertFixture f;
        f.settings.notifyAdapterShort.set(c.setting);
        play(f,
             {{0, ac, c.watts, 80, false, 0},
              {10, ac, c.watts, 80, false, 0},
              {20, ac, c.watts, 80, false, 0},
              {30, ac, c.watts, 79, c.alert, c.notifications}},
             c.delivered);
        if (!c.setting) {
            // The stretch's turn is used up: turning the setting on brings nothing.
            f.settings.notifyAdapterShort.set(true);
            play(f, {{40, ac, c.watts, 78, true, 0}}, c.delivered);
        }
    }
}

// A hungry-app alert is raised on battery first. play then checks that it is not an adapter alert,
// and the one posted notification is the hungry-app one.
TEST(AlertService, SampleWithoutSourceChangesNothingAndMainsClearsTheHungryApp) {
    AlertFixture f;
    f.aggregation.impacts = {group("a", 30)};
    f.power(PowerSource::battery);
    f.evaluate();
    ASSERT_TRUE(f.service->alert());

    // A reading with no source is ignored, and the hungry-app state survives it.
    play(f, {{0, std::nullopt, -5, 80, false, 1}});
    EXPECT_EQ(f.service->alert(), (AlertService::Alert{AlertService::Kind::hungryApp, "a"}));
    EXPECT_EQ(f.service->biggestWinMinutes(), 30);
    // Mains with positive pack power clears both the alert and the win.
    play(f, {{10, ac, 5, 80, false, 1}});
    EXPECT_EQ(f.service->alert(), std::nullopt);
    EXPECT_EQ(f.service->biggestWinMinutes(), std::nullopt);
}

namespace {

// What the alert service's logger writes while it lives.
} // namespace

// With no rated watts and the setting on, the shortfall writes one log line when it notifies. The
// line shows -1 for the missing rating and the charge 79.4 rounded to 79; the still-short sample
// at 40 adds no line.
TEST(AlertService, ShortfallIsLoggedOnlyWhenANotificationIsAsked) {
    const std::vector<Sample> shortfall{{0, ac, -5, 80, false, 0},
                                        {10, ac, -5, 80, false, 0},
                                        {20, ac, -5, 80, false, 0},
                                        {30, ac, -5, 79.4, true, 1},
                                        {40, ac, -5, 79.3, true, 1}};
    {
        LogCapture log("AlertService");
        AlertFixture f;
        play(f, shortfall, 25, std::nullopt);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("adapter short: pack -5.00 W, delivered 25.0 W, rated -1 W, charge 79 %"),
                  std::string::npos)
            << lines[0];
    }
    {
        LogCapture log("AlertService");
        AlertFixture f;
        f.settings.notifyAdapterShort.set(false);
        auto quiet = shortfall;
        // With the setting off, no notification is expected at any step.
        for (auto& s : quiet) s.notifications = 0;
        play(f, quiet, 25, std::nullopt);
        EXPECT_TRUE(log.lines().empty()) << "no line with the setting off";
    }
}

// The line's format, from its two cases: pack watts with two decimals (-5.256 to -5.26), delivered
// watts with one (25.04 to 25.0), rated as a whole number or -1 when absent, and charge rounded to
// a whole percent (79.6 to 80, 50.2 to 50).
TEST(AlertService, AdapterShortLogLine) {
    EXPECT_EQ(AlertService::adapterShortLogLine(-5.256, 25.04, 30, 79.6),
              "adapter short: pack -5.26 W, delivered 25.0 W, rated 30 W, charge 80 %");
    EXPECT_EQ(AlertService::adapterShortLogLine(-12, 40, std::nullopt, 50.2),
              "adapter short: pack -12.00 W, delivered 40.0 W, rated -1 W, charge 50 %");
}

// The loop drains both executors every 10 ms for up to 5 s until the started listeners produce the
// alert. Dropping the service then removes its live-battery subscription.
TEST(AlertService, ListenersFeedTheMainThreadAndStopWithTheService) {
    AlertFixture f;
    f.aggregation.impacts = {group("a", 30)};
    f.power(PowerSource::battery);
    f.service->start();
    f.service->start(); // once only
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!f.service->alert() && std::chrono::steady_clock::now() < deadline) {
        f.queue.drain();
        f.main.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(f.service->alert(), (AlertService::Alert{AlertService::Kind::hungryApp, "a"}));
    // One subscriber despite the second start.
    EXPECT_EQ(f.live.subscriberCount(), 1u);
    f.service.reset();
    EXPECT_EQ(f.live.subscriberCount(), 0u);
    f.main.drain(); // late posts find the service gone
}
