/*
 * Tests AppScenes, which turns navigation from the popover, notifications and the statistics
 * window into statistics and settings windows, together with DockPresence and StatsSnapshotHost.
 * Each test runs a RunningApp wrapped in Scenes and pumps the event loop with the shelltest
 * helpers until the awaited state appears. OpeningRecorder subscribes to the navigation values,
 * the settings tab and topic and the presence signals, and also watches Show events on the stats
 * and settings windows, so a single list shows the order of model writes, policy changes, showing
 * and bringing forward. showGroup puts one application group into the consumption list before a
 * test selects that application.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RunningApp.h"
#include "core/alerts/AlertService.h"
#include "core/alerts/NotificationRouter.h"
#include "core/pipeline/LiveSampleService.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/store/AppDatabase.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/NightsModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/StatsBucket.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/settings/MethodologyView.h"
#include "desktop/settings/SettingsView.h"
#include "desktop/shell/AppScenes.h"
#include "desktop/shell/DockPresence.h"
#include "desktop/shell/SharedEnvironment.h"
#include "desktop/shell/StatsSnapshotHost.h"
#include "desktop/shell/TrayScene.h"
#include "desktop/shell/WindowScene.h"
#include "desktop/stats/StatsWindow.h"

using namespace vantorel;
using shelltest::RunningApp;

namespace {

// The program with its scenes, gone in the order the program goes.
struct Scenes : RunningApp {
    std::unique_ptr<AppScenes> scenes;
    // The scenes are built over the already running app, with the test's hooks moved in.
    explicit Scenes(AppScenes::Hooks hooks = {}) { scenes = std::make_unique<AppScenes>(*app, std::move(hooks)); }
    ~Scenes() {
        // The scenes go first, while the app still exists, and the pump then lets their deferred
        // deletions run before the RunningApp base is torn down.
        scenes.reset();
        shelltest::pump();
    }
    ContentViewModel& model() { return app->contentViewModel(); }
    DockPresence& presence() { return scenes->presence(); }
};

// The windows named by an identifier that are still alive.
int windowsNamed(const char* id) {
    // Counts top-level widgets by objectName; a closed window counts until it is deleted, which is
    // why tests pump until the count drops.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(id)) ++n;
    return n;
}

// Writes down, in order, each step of opening a window that can be seen from outside.
class OpeningRecorder final : public QObject {
public:
    std::vector<std::string> steps;

    explicit OpeningRecorder(Scenes& s) {
        auto& nav = s.model().navigation();
        subscriptions.push_back(nav.statsTab().subscribe([this](const StatsTab& t) {
            // Only the battery tab is told apart; every other tab is written as "stats tab".
            steps.push_back(t.value == StatsTab::battery ? "stats tab battery" : "stats tab");
        }));
        subscriptions.push_back(nav.selectedAppID().subscribe(
            [this](const auto& id) { steps.push_back("app " + id.value_or("none")); }));
        subscriptions.push_back(s.model().settingsTab().subscribe([this](const SettingsTab& t) {
            steps.push_back(t == SettingsTab::methodology ? "settings tab methodology" : "settings tab");
        }));
        subscriptions.push_back(
            s.model().methodologyTopic().subscribe([this](const auto& t) { steps.push_back(t ? "topic" : "no topic"); }));
        connect(&s.presence(), &DockPresence::policyChanged, this,
                [this](DockPresence::Policy p) { steps.push_back(DockPresence::policyName(p)); });
        connect(&s.presence(), &DockPresence::broughtForward, this,
                [this](bool found) { steps.push_back(found ? "forward" : "forward: nothing"); });
        // An application-wide filter sees the Show event of every window; the destructor removes
        // it so no event reaches a destroyed recorder.
        qApp->installEventFilter(this);
    }
    ~OpeningRecorder() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Only top-level windows named stats or settings add a step, so the popover and other
        // widgets never do.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            const auto name = o->objectName();
            if (name == QLatin1String("stats") || name == QLatin1String("settings"))
                steps.push_back("shown " + name.toStdString());
        }
        // Returning false lets every event go on to its receiver.
        return false;
    }

private:
    // The subscriptions are kept for as long as the recorder exists.
    std::vector<Subscription> subscriptions;
};

// A group of the popover's list, so the statistics window keeps it selected.
void showGroup(ContentViewModel& model, const std::string& id, const std::string& name) {
    ConsumptionViewModel::Group group;
    group.id = id;
    group.name = name;
    ConsumptionViewModel list;
    // A grouped list holding just this one group.
    list.kind = ConsumptionViewModel::Kind::makeGrouped({group});
    model.consumption().set(list);
}

} // namespace

// Every way into a window keeps one order: the navigation first, then the
// taskbar entry, then the window, then the program comes forward.
TEST(AppScenes, OpeningAWindowWritesTheNavigationThenThePresenceThenOpensThenActivates) {
    struct Case {
        const char* name;
        std::function<void(Scenes&)> open;
        const char* window;
        std::vector<std::string> expected;
    };
    // Each case gives the action, the window it must open and the expected steps; the methodology
    // case writes both the tab and the topic before the presence changes.
    const std::vector<Case> cases = {
        {"the popover's battery link", [](Scenes& s) { s.scenes->tray().navigation().openBatteryStats(); }, "stats",
         {"stats tab battery", "regular", "shown stats", "forward"}},
        {"the popover's application row",
         [](Scenes& s) {
             showGroup(s.model(), "editor", "Editor");
             s.scenes->tray().navigation().openAppPage("editor");
         },
         "stats", {"app editor", "regular", "shown stats", "forward"}},
        {"a methodology link", [](Scenes& s) { s.scenes->tray().navigation().openMethodology(MethodologyTopic::watts); },
         "settings", {"settings tab methodology", "topic", "regular", "shown settings", "forward"}},
        {"a tapped notification",
         [](Scenes& s) {
             showGroup(s.model(), "editor", "Editor");
             s.app->notificationRouter().openStats(std::string("editor"));
         },
         "stats", {"app editor", "regular", "shown stats", "forward"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenes s;
        OpeningRecorder recorder(s);
        c.open(s);
        // Waits until at least as many steps as expected have arrived; the trace prints what did
        // arrive.
        ASSERT_TRUE(shelltest::pumpUntil([&] { return recorder.steps.size() >= c.expected.size(); }))
            << ::testing::PrintToString(recorder.steps);
        // One more pump so a late extra step would show up and make the comparison below fail.
        shelltest::pump();
        EXPECT_EQ(recorder.steps, c.expected);
        EXPECT_EQ(s.presence().openWindows(), 1);
        EXPECT_EQ(windowsNamed(c.window), 1);
        // The router's route is cleared once the scenes have handled it.
        EXPECT_EQ(s.app->notificationRouter().route(), std::nullopt);
        EXPECT_FALSE(s.app->popoverVisibility().isVisible()) << "the popover was never opened";
    }
}

// The statistics window: one at most, 720 x 800 the first time, where it was
// left afterwards; while open, the model and the visibility mirror know.
TEST(AppScenes, TheStatisticsWindowIsSingleAndRemembersWhereItWasLeft) {
    Scenes s;
    auto& stats = s.scenes->stats();
    auto& nav = s.scenes->tray().navigation();
    nav.openStats();
    ASSERT_NE(stats.window(), nullptr);
    QWidget* first = stats.window();
    // 720 by 800 is the size for a first opening, with no size remembered yet.
    EXPECT_EQ(first->size(), QSize(720, 800));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Statistics"));
    EXPECT_TRUE(dynamic_cast<StatsWindow*>(first));
    EXPECT_TRUE(s.model().isStatsWindowOpen());
    // While the statistics window is open, the popover visibility mirror must be watched.
    EXPECT_TRUE(shelltest::pumpUntil([&] { return s.app->popoverVisibility().isWatchedFromAnyThread(); }));

    // Asked for again, open or minimised: the same window comes back.
    nav.openStats();
    // Three more ways in, from the popover navigation, by identifier and from a notification, must
    // all reuse the same window.
    s.scenes->openWindow("stats");
    first->showMinimized();
    shelltest::pump();
    s.app->notificationRouter().openStats(std::nullopt);
    // The route being cleared shows the router's request has been handled.
    ASSERT_TRUE(shelltest::pumpUntil([&] { return !s.app->notificationRouter().route(); }));
    EXPECT_EQ(stats.window(), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(windowsNamed("stats"), 1);
    EXPECT_EQ(s.presence().openWindows(), 1);

    // The size at closing is what the next opening uses: 800 by 900 here.
    first->resize(800, 900);
    first->close();
    ASSERT_TRUE(shelltest::pumpUntil([&] { return windowsNamed("stats") == 0; }));
    EXPECT_EQ(stats.window(), nullptr) << "a closed window is gone";
    EXPECT_FALSE(s.model().isStatsWindowOpen());
    EXPECT_EQ(s.presence().openWindows(), 0);
    // With no window left the policy drops back to accessory.
    EXPECT_EQ(s.presence().policy(), DockPresence::Policy::accessory);
    EXPECT_TRUE(shelltest::pumpUntil([&] { return !s.app->popoverVisibility().isWatchedFromAnyThread(); }));

    nav.openStats();
    ASSERT_NE(stats.window(), nullptr);
    EXPECT_EQ(stats.window()->size(), QSize(800, 900));
}

// The settings window shows the connected view, or an empty window until one
// is; every scene reads the one shared environment.
TEST(AppScenes, TheSettingsWindowTakesItsViewAndItsLimitsFromTheContent) {
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "a settings view" : "no settings view");
        AppScenes::Hooks hooks;
        QWidget* made = nullptr;
        if (connected) {
            // The hook builds a widget whose layout holds a 300 by 200 fixed body; the scene must
            // show this widget itself as the window.
            hooks.settingsView = [&made] {
                made = new QWidget;
                auto* layout = new QVBoxLayout(made);
                auto* body = new QWidget;
                body->setFixedSize(300, 200);
                layout->addWidget(body);
                return made;
            };
        }
        Scenes s(std::move(hooks));
        s.scenes->tray().navigation().openSettings();
        QWidget* window = s.scenes->settings().window();
        ASSERT_NE(window, nullptr);
        if (connected) {
            EXPECT_EQ(window, made);
        } else {
            // The program's own view, its Measurements tab the methodology page.
            auto* view = qobject_cast<SettingsView*>(window);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->size(), QSize(460, 460));
            // The General tab is shown first, so the title is General.
            EXPECT_EQ(view->windowTitle(), QStringLiteral("General")) << "the shown tab names the window";
            s.model().methodologyTopic().set(MethodologyTopic::privacy);
            s.model().settingsTab().set(SettingsTab::methodology);
            shelltest::pump();
            auto* page = qobject_cast<MethodologyView*>(view->methodologyPage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->expanded(), std::optional(MethodologyTopic::privacy));
        }
        if (connected) {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorel Settings"));
        }
        // Minimum equal to maximum means the window's size is fixed to its content.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "no larger or smaller than its content";
        EXPECT_TRUE(window->isVisible());

        // The settings window and the tray popover must read the same shared environment from the
        // app.
        for (QWidget* root : {window, static_cast<QWidget*>(&s.scenes->tray().tray().popover())}) {
            const auto env = SharedEnvironment::of(*root);
            EXPECT_EQ(env.settings, &s.app->settings());
            EXPECT_EQ(env.funnel, &s.app->funnel());
            EXPECT_EQ(env.analyticsConsent, &s.app->analyticsConsent());
            EXPECT_EQ(env.updates, nullptr) << "updates are not configured";
            // The SoC counters flag must match what SharedEnvironment::measured gives for the
            // app's counters.
            EXPECT_EQ(env.socCountersMeasured, SharedEnvironment::measured(s.app->socCounters()));
        }
        s.scenes->openWindow("stats");
        EXPECT_EQ(SharedEnvironment::of(*s.scenes->stats().window()).liveSample, &s.app->liveSampleService());
        // The settings window opened earlier plus the statistics window make two.
        EXPECT_EQ(s.presence().openWindows(), 2);
    }
}

// The popover's appearing reaches the model and the loop once however often
// it is reported, and what is alerted then counts as seen.
TEST(AppScenes, ARepeatedAppearanceCallsTheHandlersOnce) {
    Scenes s;
    auto& visibility = s.app->popoverVisibility();
    int visible = 0, secondary = 0, hidden = 0;
    // Replaces a hook with one that counts and then calls the hook that was there before, captured
    // by copy so the service's own work still runs.
    auto wrap = [](std::function<void()>& hook, int& count) {
        hook = [inner = hook, &count] {
            ++count;
            if (inner) inner();
        };
    };
    wrap(visibility.onBecameVisible, visible);
    wrap(visibility.onBecameVisibleSecondary, secondary);
    wrap(visibility.onBecameHidden, hidden);
    auto& tray = s.scenes->tray();

    // Reported twice, yet each handler must run only once.
    tray.popoverAppeared();
    tray.popoverAppeared();
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(secondary, 1);
    tray.popoverDisappeared();
    tray.popoverDisappeared();
    EXPECT_EQ(hidden, 1);

    // An adapter that cannot keep up: the alert the popover opens on.
    auto& alerts = s.app->alertService();
    const auto start = SystemClock::shared().now();
    // Four readings 10 seconds apart on AC with an adapter delivering 25 W, a power of -5 and
    // charge falling from 80 to 79.6; the test waits for these to raise an alert.
    for (const auto& [at, charge] : std::vector<std::pair<double, double>>{{0, 80}, {10, 80}, {20, 80}, {30, 79.6}}) {
        LiveBattery live;
        live.powerSource = PowerSource::ac;
        live.snapshot.timestamp = start.addingSeconds(at);
        live.snapshot.measuredSince = start.addingSeconds(at - 1);
        live.snapshot.power = -5;
        live.snapshot.chargePercent = charge;
        live.snapshot.adapterDeliveredWatts = 25;
        alerts.evaluateCharge(live);
    }
    ASSERT_TRUE(shelltest::pumpUntil([&] { return alerts.alert().has_value(); }));
    EXPECT_FALSE(alerts.acknowledged());

    // The real popover goes through the scene once per showing.
    tray.tray().activate(std::nullopt);
    ASSERT_TRUE(shelltest::pumpUntil([&] { return visibility.isVisible(); }));
    // The earlier hide ended the first appearance, so this showing counts as the second.
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(secondary, 2);
    EXPECT_EQ(alerts.acknowledged(), alerts.alert()) << "the alert on show is seen";
    // Hiding is checked without pumping, so the hidden handler must run synchronously.
    tray.tray().popover().hide();
    EXPECT_EQ(hidden, 2);
    EXPECT_FALSE(visibility.isVisible());
}

// A tapped notification is handled with the popover closed and no window
// open; each tap opens the window again.
TEST(AppScenes, ARouteIsHandledWhileThePopoverIsClosed) {
    Scenes s;
    showGroup(s.model(), "editor", "Editor");
    auto& nav = s.model().navigation();
    // History is chosen first so the check below shows that the route moves the tab to session.
    nav.statsTab().set(StatsTab{StatsTab::history});
    auto& router = s.app->notificationRouter();
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        router.openStats(std::string("editor"));
        // Waits for both the window and the cleared route, since the route is handled
        // asynchronously.
        ASSERT_TRUE(shelltest::pumpUntil([&] { return s.scenes->stats().window() != nullptr && !router.route(); }));
        EXPECT_EQ(nav.selectedAppID().get(), std::optional<std::string>("editor"));
        EXPECT_EQ(nav.statsTab().get().value, StatsTab::session);
        EXPECT_TRUE(s.scenes->stats().window()->isVisible());
        EXPECT_FALSE(s.app->popoverVisibility().isVisible());
        // Closing each time makes the second tap open a new window rather than reuse one.
        s.scenes->stats().window()->close();
        ASSERT_TRUE(shelltest::pumpUntil([&] { return s.scenes->stats().window() == nullptr; }));
    }

    // A night: the window opens and the night waits for the sleep log.
    SessionGap gap;
    gap.startedAt = Instant::fromMillis(1'740'787'200'000);
    gap.endedAt = Instant::fromMillis(1'740'816'000'000);
    router.openNight(gap);
    ASSERT_TRUE(shelltest::pumpUntil([&] { return s.scenes->stats().window() != nullptr && !router.route(); }));
    // Accepts either outcome: the night still pending, or the tab already moved to history.
    EXPECT_TRUE(nav.pendingNight().get() == gap || nav.statsTab().get().value == StatsTab::history);
}

// The snapshot host hands one snapshot for a burst of changes, with all of
// them in it, and nothing once it is gone.
TEST(StatsSnapshotHost, ABurstOfChangesGivesOneSnapshotWithAllOfThem) {
    RunningApp running;
    auto& model = running.app->contentViewModel();
    auto& liveSample = running.app->liveSampleService();
    // Work posted to main runs only when the test calls drain(), so the test decides when the
    // rebuild happens.
    ManualExecutor main;
    ManualClock clock(Instant::fromMillis(1'740'816'000'000));
    std::vector<StatsSnapshot> handed;
    auto host = std::make_unique<StatsSnapshotHost>(model, liveSample, main, clock,
                                                    [&](StatsSnapshot s) { handed.push_back(std::move(s)); });
    // The first snapshot is handed during construction, before any drain.
    ASSERT_EQ(handed.size(), 1u) << "the first snapshot at once";
    // Snapshots are stamped with the host's clock, here the fixed manual clock.
    EXPECT_EQ(handed.back().now, clock.now());

    SessionSummary session;
    session.id = "2025-03-01T06:00:00Z";
    session.startedAt = Instant::fromMillis(1'740'808'800'000);
    session.endedAt = Instant::fromMillis(1'740'812'400'000);
    const auto header = HeaderViewModel::noBattery();
    const auto sleep =
        SleepEpisode::make(Instant::fromMillis(1'740'790'000'000), SleepEpisode::Kind::sleep, 3600.0, 80, true,
                          SleepEpisode::WakeReason::user, std::nullopt);

    model.journal().sessions().set({session});
    model.header().set(header);
    showGroup(model, "editor", "Editor");
    model.nights().sleepEpisodes().set({sleep});
    // Four changes to four different inputs, none of them handed yet.
    EXPECT_EQ(handed.size(), 1u) << "nothing within the burst";
    // The four changes are collected into one queued rebuild.
    EXPECT_EQ(main.pending(), 1u) << "one rebuild asked for";
    main.drain();
    ASSERT_EQ(handed.size(), 2u);
    const auto& s = handed.back();
    EXPECT_EQ(s.sessions, std::vector<SessionSummary>{session});
    EXPECT_EQ(s.header, header);
    EXPECT_EQ(s.consumption, model.consumption().get());
    EXPECT_EQ(s.sleepEpisodes, std::vector<SleepEpisode>{sleep});

    // A drain with nothing changed must hand nothing.
    main.drain();
    EXPECT_EQ(handed.size(), 2u) << "no change, no snapshot";

    // A change that is pending when the host goes is dropped with it.
    model.journal().sessions().set({});
    // The host is destroyed with one rebuild still queued; the drain after it must not reach the
    // callback.
    host.reset();
    main.drain();
    EXPECT_EQ(handed.size(), 2u);
}

// The open statistics window follows what the store hands the model.
TEST(AppScenes, TheOpenStatisticsWindowFollowsTheModel) {
    Scenes s;
    s.scenes->openWindow("stats");
    auto* window = dynamic_cast<StatsWindow*>(s.scenes->stats().window());
    ASSERT_NE(window, nullptr);
    const auto now = SystemClock::shared().now();
    SessionSummary session;
    session.startedAt = now.addingSeconds(-7200);
    session.endedAt = now.addingSeconds(-3600);
    // The identifier comes from the start instant, like the sessions the store keeps.
    session.id = session.startedAt.identifier();
    session.startChargePercent = 80;
    session.endChargePercent = 70;
    // Written to the store, not the model, so the path through the model and the snapshot host to
    // the window is tested.
    ASSERT_TRUE(s.app->appDatabase().save(session).ok());
    const auto shows = [&] {
        for (const auto& shown : window->snapshot().sessions)
            if (shown.id == session.id) return true;
        return false;
    };
    // Allows 5000 ms because the change passes through several asynchronous steps.
    EXPECT_TRUE(shelltest::pumpUntil(shows, 5000));
}

// The window's late inputs are connected: the session chart's buckets reach
// its snapshot, and a methodology link opens the settings window at its topic.
TEST(AppScenes, TheStatisticsWindowGetsItsBucketsAndOpensTheMethodology) {
    Scenes s;
    s.scenes->openWindow("stats");
    auto* window = dynamic_cast<StatsWindow*>(s.scenes->stats().window());
    ASSERT_NE(window, nullptr);
    StatsBucket bucket;
    // A 900-second bucket that ends at the current moment.
    bucket.id = SystemClock::shared().now().addingSeconds(-900);
    bucket.end = bucket.id.addingSeconds(900);
    bucket.appWh = 1;
    bucket.measuredSeconds = 900;
    s.model().stats().statsBuckets().set({bucket});
    EXPECT_TRUE(shelltest::pumpUntil([&] { return window->snapshot().buckets.size() == 1; }, 5000));

    // The scenes must have filled in the window's openMethodology hook.
    ASSERT_TRUE(window->hooks().openMethodology);
    window->hooks().openMethodology(MethodologyTopic::sum);
    auto* settings = qobject_cast<SettingsView*>(s.scenes->settings().window());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    // The topic is opened after the page is built, so the pump must run before the check.
    shelltest::pump();
    auto* page = qobject_cast<MethodologyView*>(settings->methodologyPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->expanded(), std::optional(MethodologyTopic::sum));
}
