/*
 * Tests the statistics window as the host builds it, over the running app's content view model and
 * live sample service. SetUp makes the window through StatsWindowHost with the test's clock and
 * main executor; a snapshot reaches the window only when deliver drains that executor, so each
 * test first changes model values, then delivers, then inspects the page. Sessions are written
 * through the app database's write queue, and the test waits until the model's journal reports
 * them. The tests cover the live draw-now block, journal activation routes, the period breakdown,
 * the screen-and-system rows, and a refresh that keeps focus and scroll position.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/LiveSampleService.h"
#include "core/store/AppDatabase.h"
#include "core/store/RecordTable.h"
#include "core/store/WriteContext.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/shell/RunningApp.h"
#include "desktop/shell/StatsWindowHost.h"
#include "desktop/stats/HistoryTabView.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/stats/PeriodBreakdownView.h"
#include "desktop/stats/SessionTabView.h"
#include "desktop/stats/StatsWindow.h"

namespace vantorel {
namespace {

const Instant kModelNow = Instant::fromSeconds(1'741'780'800); // 2025-03-12T12:00:00Z

// Sends a centred left press and then a release straight to the widget, as a user's click would.
void clickOn(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The group is running; id is copied into g.id before it is moved into g.name, so both hold it.
ConsumptionViewModel::Group group(std::string id, double watts, double fraction, double spentMinutes) {
    ConsumptionViewModel::Group g;
    g.id = id;
    g.name = std::move(id);
    g.watts = watts;
    g.consumedFraction = fraction;
    g.spentMinutes = spentMinutes;
    g.isRunning = true;
    return g;
}

// A session of three hours that began `hoursAgo` before now, with applications.
SessionSummary session(double hoursAgo, std::vector<std::string> apps) {
    SessionSummary s;
    // Each session lasts three hours, and its id comes from its start, so different starts give
    // different ids.
    s.startedAt = kModelNow.addingSeconds(-3600.0 * hoursAgo);
    s.endedAt = s.startedAt.addingSeconds(3 * 3600.0);
    s.id = s.startedAt.identifier();
    s.energyWh = 27;
    s.measuredSeconds = 10'000;
    s.startChargePercent = 90;
    s.endChargePercent = 60;
    s.baselineShare = 0.3;
    // Application shares halve down the list, 0.3, 0.15, 0.075 and so on; the first name becomes
    // the top application.
    double share = 0.3;
    for (const auto& name : apps) {
        s.topApps.push_back(SessionApp{name, std::nullopt, share});
        share /= 2;
    }
    if (!apps.empty()) s.topAppName = apps.front();
    return s;
}

// The statistics window as the program makes it, over the program's own
// content view model and live sample, with the clock and the snapshot
// bursts in the test's hands.
struct StatsWindowModelTest : ::testing::Test {
    // UTC keeps the stored instants and the displayed times on the same wall clock.
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
    shelltest::RunningApp running;
    ManualExecutor main;
    ManualClock clock{kModelNow};
    std::vector<MethodologyTopic> topics;
    std::unique_ptr<StatsWindow> window;

    // These accessors reach into the running app, so every test works on the program's own model
    // objects.
    ContentViewModel& model() { return running.app->contentViewModel(); }
    LiveSampleService& live() { return running.app->liveSampleService(); }
    StatsNavigation& navigation() { return model().navigation(); }

    // The model's now is set before the window is made, so the first snapshot uses the test's
    // instant; draining main delivers that snapshot.
    void SetUp() override {
        model().now().set(kModelNow);
        window.reset(StatsWindowHost::makeWindow({.model = model(),
                                                  .liveSample = live(),
                                                  .main = main,
                                                  .clock = clock,
                                                  .openMethodology = [this](MethodologyTopic t) {
                                                      topics.push_back(t);
                                                  }}));
        // The window can be shown and laid out at 720 by 800 without appearing on screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(720, 800);
        main.drain();
    }
    // The window is destroyed before pending application events are pumped.
    void TearDown() override {
        window.reset();
        shelltest::pump();
    }

    // Sessions go to the program's store; the model's journal reads them back.
    void store(const std::vector<SessionSummary>& sessions) {
        // All sessions go in one write, marked as a change to the session summaries, before the
        // journal is asked to refresh.
        running.app->appDatabase().queue().write([&](WriteContext& ctx) {
            for (const auto& s : sessions) RecordTable::save(ctx.db, s);
            ctx.markChanged("sessionSummary");
        });
        model().journal().refreshJournal();
        // Waits until the journal's session count equals the number written; the count is compared
        // for equality, so the store is expected to hold no other sessions.
        ASSERT_TRUE(shelltest::pumpUntil(
            [&] { return model().journal().sessions().get().size() == sessions.size(); }, 10'000));
    }

    // The snapshot of the changes so far reaches the window.
    void deliver() { main.drain(); }
    // With a name it matches the object name; without one it returns the page's first child of
    // that type.
    template <class T>
    T* find(const char* name = nullptr) const {
        return name ? window->page()->findChild<T*>(QString::fromLatin1(name)) : window->page()->findChild<T*>();
    }
};

// The first minutes on battery: nothing stored yet, the popover's list still
// at 0 W, but the live sample knows where the power goes.
TEST_F(StatsWindowModelTest, FirstMinutesOnBatteryShowTheDrawNowBlockAndTheLiveGroups) {
    struct Case {
        const char* name;
        double sessionMinutes;
        bool fresh;
        bool drawsNow;
    };
    const Case cases[] = {
        {"two minutes in, fresh sample", 2, true, true},
        {"under a minute: no machine watts yet", 0.5, true, false},
        {"a sample gone stale", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model().header().set(HeaderViewModel::onBattery(
            {.timeToEmptyMinutes = 300, .dischargeWatts = 9, .sessionMinutes = c.sessionMinutes}));
        // An empty consumption list stands for the popover's rows still reading 0 W.
        model().consumption().set(ConsumptionViewModel{});
        LiveShares shares;
        shares.items = {{"editor", "Editor", std::nullopt, 0.5}, {"browser", "Browser", std::nullopt, 0.2}};
        shares.poolFraction = 0.7;
        shares.measuredSeconds = 120;
        // The stale case stamps the sample an hour before now.
        live().update(shares, c.fresh ? kModelNow : kModelNow.addingSeconds(-3600));
        deliver();
        auto* page = qobject_cast<SessionTabView*>(window->page());
        ASSERT_TRUE(page);

        ASSERT_EQ(page->drawNow() != nullptr, c.drawsNow);
        auto* rows = find<DSWindowListView>("app-list");
        if (!c.drawsNow) {
            EXPECT_FALSE(rows);
            ASSERT_TRUE(find<DSEmptyState>());
            continue;
        }
        EXPECT_TRUE(page->drawNow()->isVisibleTo(page));
        EXPECT_DOUBLE_EQ(page->drawNow()->block().machineWatts, 9);
        // The pool is the 9 W discharge times the 0.7 pool fraction, 6.3 W.
        EXPECT_NEAR(page->drawNow()->block().poolWatts, 9 * 0.7, 1e-9);
        EXPECT_FALSE(find<DSEmptyState>()) << "no \"measuring starts off the charger\"";
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->count(), 2);
        auto* first = qobject_cast<DSWindowRowView*>(rows->row(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->row().title, "Editor");
        // The editor's 0.5 share of 9 W is 4.5.
        EXPECT_EQ(first->row().value, "4.5");
        EXPECT_TRUE(first->hasAction());
        clickOn(first);
        EXPECT_EQ(window->routeID(), "app:editor") << "a live row opens its application";
        // Clearing the selection returns the window to the session tab before the next case.
        navigation().selectedAppID().set(std::nullopt);
    }
}

// The journal's running session leads to the session tab, any other to its page.
TEST_F(StatsWindowModelTest, ActivatingTheRunningSessionInTheJournalSelectsTheSessionTab) {
    auto runningNow = session(3, {"Editor"});
    runningNow.endedAt = kModelNow.addingSeconds(-60);
    store({runningNow, session(20, {"Editor"})});
    model().header().set(HeaderViewModel::onBattery({.dischargeWatts = 8, .sessionMinutes = 170}));
    window->chooseTab(StatsTab{StatsTab::history});
    deliver();
    auto* journal = find<JournalListView>("journal");
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->entry(0).session());
    ASSERT_EQ(journal->entry(0).session()->id, runningNow.id);

    journal->activate(0);
    EXPECT_EQ(navigation().statsTab().get().value, StatsTab::session);
    EXPECT_FALSE(navigation().selectedSessionID().get());
    EXPECT_EQ(window->routeID(), "tab:session");

    window->chooseTab(StatsTab{StatsTab::history});
    journal = find<JournalListView>("journal");
    ASSERT_TRUE(journal);
    // The oldest session is the journal's last row, below any gap rows.
    const int older = journal->rowCount() - 1;
    ASSERT_TRUE(journal->entry(older).session());
    journal->activate(older);
    EXPECT_EQ(window->routeID(), "session:" + journal->entry(older).session()->id);
}

// The breakdown opens from its "Other" row, closes from "Show fewer", and its
// baseline row stands in its own list and explains itself.
TEST_F(StatsWindowModelTest, BreakdownExpandsAndCollapsesAndItsBaselineRowOpensTheMethodology) {
    store({session(5, {"Editor", "Browser", "Chat", "Mail"})});
    window->chooseTab(StatsTab{StatsTab::history});
    deliver();
    auto* breakdown = find<PeriodBreakdownView>("breakdown");
    ASSERT_TRUE(breakdown);
    auto rows = [&] { return breakdown->findChildren<DSWindowRowView*>("breakdown-row").size(); };
    EXPECT_EQ(rows(), 2);
    auto* head = breakdown->findChild<DSListHeadView*>("breakdown-head");
    ASSERT_TRUE(head);
    ASSERT_TRUE(head->accessory()) << "the caption over the figures";

    auto* other = breakdown->findChild<DSWindowRowView*>("breakdown-other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->row().title, "Other (2)");
    clickOn(other);
    EXPECT_EQ(rows(), 4);
    EXPECT_FALSE(breakdown->findChild<DSWindowRowView*>("breakdown-other"));
    auto* fewer = breakdown->findChild<DSExpandLink*>("breakdown-link");
    ASSERT_TRUE(fewer);
    EXPECT_TRUE(fewer->isExpanded());
    fewer->click();
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(breakdown->findChild<DSWindowRowView*>("breakdown-other"));

    auto* baseline = breakdown->findChild<DSWindowRowView*>("breakdown-baseline-row");
    ASSERT_TRUE(baseline);
    auto* ownList = qobject_cast<DSWindowListView*>(baseline->parentWidget());
    ASSERT_TRUE(ownList);
    EXPECT_EQ(ownList->count(), 1) << "the baseline row stands in a list of its own";
    EXPECT_EQ(baseline->row().title, "Screen and system");
    clickOn(baseline);
    // The baseline row opens the system methodology topic.
    EXPECT_EQ(topics, std::vector<MethodologyTopic>{MethodologyTopic::system});
}

// The stored period's screen-and-system rows: a head with its info and
// caption, rows that press and say what they cost.
TEST_F(StatsWindowModelTest, ScreenAndSystemRowsArePressableAndCarryCaptions) {
    ConsumptionViewModel list;
    auto hardware = group("hardware", 2.0, 0.25, 30);
    hardware.isHardware = true;
    auto cpu = group("unattributed-cpu", 1.0, 0.1, 12);
    cpu.isUnattributed = true;
    list.kind = ConsumptionViewModel::Kind::makeGrouped(
        {group("editor", 3.0, 0.4, 40), group("browser", 1.5, 0.25, 20), hardware, cpu});
    // The period covers 120 minutes at 8 W.
    list.periodWatts = 8;
    list.coveredMinutes = 120;
    model().consumption().set(list);
    deliver();

    auto* head = find<QWidget>("baseline")->findChild<DSListHeadView*>();
    ASSERT_TRUE(head);
    ASSERT_TRUE(head->infoDot());
    ASSERT_TRUE(head->accessory());
    const auto rows = find<QWidget>("baseline")->findChildren<DSWindowRowView*>("baseline-row");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->row().title, "Backlight and services");
    EXPECT_EQ(rows[1]->row().title, "Background work");
    for (auto* row : rows) {
        EXPECT_TRUE(row->hasAction());
        ASSERT_TRUE(row->row().valueCaption);
        // rfind from position 0 succeeds only when the caption starts with "cost ".
        EXPECT_EQ(row->row().valueCaption->rfind("cost ", 0), 0u) << *row->row().valueCaption;
        EXPECT_TRUE(row->valueCaption());
    }
    clickOn(rows[1]);
    EXPECT_EQ(topics, std::vector<MethodologyTopic>{MethodologyTopic::system});
    head->infoDot()->setFocus();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(head->infoDot(), &release);
    EXPECT_EQ(topics.back(), MethodologyTopic::system);

    // The application rows are window rows too: icons, captions, the whole row pressable.
    const auto apps = find<QWidget>("apps")->findChildren<DSWindowRowView*>("app-row");
    // Only the editor and browser remain as application rows.
    ASSERT_EQ(apps.size(), 2);
    // The editor's 40 spent minutes become its caption.
    EXPECT_EQ(apps[0]->row().valueCaption, std::optional<std::string>("cost 40 min"));
    EXPECT_TRUE(apps[0]->icon());
}

// While the window is open a snapshot arrives about every ten seconds; the
// journal row the keyboard is on keeps the focus and the page keeps its place.
TEST_F(StatsWindowModelTest, ASnapshotKeepsTheFocusedJournalRowAndTheScrollPosition) {
    std::vector<SessionSummary> year;
    // 200 sessions spaced 12 hours apart, the newest starting 6 hours before now.
    for (int i = 0; i < 200; ++i) year.push_back(session(6.0 + 12.0 * i, {"Editor", "Browser"}));
    store(year);
    model().header().set(HeaderViewModel::onBattery({.timeToEmptyMinutes = 200, .dischargeWatts = 8}));
    navigation().statsPeriod().set(StatsPeriod{StatsPeriod::allTime});
    window->chooseTab(StatsTab{StatsTab::history});
    deliver();
    window->show();
    // Making the window active lets hasFocus and focusWidget report the journal.
    QApplication::setActiveWindow(window.get());
    auto* page = qobject_cast<HistoryTabView*>(window->page());
    ASSERT_TRUE(page);
    find<DSExpandLink>("journal-link")->click();
    ASSERT_TRUE(page->journalShowsAll());
    auto* journal = page->journal();
    // More than 300 rows means the gap rows between sessions are counted as well.
    ASSERT_GT(journal->rowCount(), 300);

    journal->setFocus();
    for (int i = 0; i < 2; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(journal, &down);
    }
    // Two Down presses from the top leave the focus on row 2.
    ASSERT_EQ(journal->focusedRow(), 2) << "the third row";
    ASSERT_TRUE(journal->hasFocus());
    // Processing events lets the layout grow, so the scroll bar's range takes in the expanded
    // journal.
    QApplication::processEvents();
    auto* bar = window->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    bar->setValue(900);

    // Ten seconds on: a new clock, a new draw, a new live sample.
    clock.advance(durationFromSeconds(10));
    model().now().set(clock.now());
    model().header().set(HeaderViewModel::onBattery({.timeToEmptyMinutes = 198, .dischargeWatts = 8.4}));
    deliver();
    QApplication::processEvents();

    EXPECT_EQ(window->page(), page) << "the same page, not a new one";
    EXPECT_EQ(page->journal(), journal);
    EXPECT_TRUE(journal->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), journal)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    EXPECT_EQ(journal->focusedRow(), 2);
    EXPECT_EQ(bar->value(), 900);
    EXPECT_TRUE(page->journalShowsAll()) << "the journal stays open";

    // Return on the kept row still opens its session.
    ASSERT_TRUE(journal->entry(2).session());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(journal, &enter);
    // Return on row 2 opens the session that row names.
    EXPECT_EQ(navigation().selectedSessionID().get(), journal->entry(2).session()->id);
}

} // namespace
} // namespace vantorel
