/*
 * Tests StatsWindow against StatsNavigation over an in-memory store: the fixture saves a year of
 * sessions, refreshes the journal, settles both executors and builds a snapshot with a single
 * grouped "Editor" consumption entry. The tests check route IDs for each selection, that the tab
 * picker clears drill-downs, the appear and disappear hooks, scroll position across routes, that
 * the journal paints only the rows on screen, and the accessibility and keyboard handling of
 * journal rows.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::utc;

using vantorel::testing::ensureApp;

const Instant kWindowNow = utc("2025-03-12T12:00:00Z");

// A real store with a year of sessions, two a day, read back through the journal.
struct StatsWindowTest : ::testing::Test {
    // Unlike the store test, the locale pins the Europe/Berlin time zone.
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin")};
    ManualClock clock{kWindowNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    // No consumption builder and no hooks; consumption comes only from the snapshot built here.
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};
    JournalModel journal{*db, queue, main, clock, stats, navigation, "/nonexistent/vantorel.sqlite"};

    void SetUp() override { ensureApp(); }

    StatsSnapshot yearOfSessions() {
        for (int i = 0; i < 730; ++i) {
            // Sessions start every 12 h going back: i = 0 starts 12 h before now and i = 729
            // starts 365 days back, each lasting 2 h.
            const Instant start = kWindowNow.addingSeconds(-43200.0 * (i + 1));
            auto s = stats_test::session("s" + std::to_string(i), start, start.addingSeconds(7200), 7000);
            s.energyWh = 14;
            s.startChargePercent = 90;
            // 60.4 is stored so the row text rounds it; the accessibility test expects "60%".
            s.endChargePercent = 60.4;
            s.topApps = {{.name = "Editor", .iconPath = std::nullopt, .share = 0.6}};
            s.topAppName = "Editor";
            s.baselineShare = 0.3;
            EXPECT_TRUE(db->save(s).ok());
        }
        // Refreshes and settles so the journal's values hold the saved sessions before they are
        // copied.
        journal.refreshJournal();
        stats_test::settle(queue, main);
        StatsSnapshot snapshot;
        snapshot.now = kWindowNow;
        snapshot.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 100, .dischargeWatts = 8});
        ConsumptionViewModel::Group editor;
        editor.id = "editor";
        editor.name = "Editor";
        editor.consumedFraction = 0.6;
        editor.watts = 4.8;
        editor.isRunning = true;
        // A single group whose id "editor" is the one the app route tests select.
        snapshot.consumption.kind = ConsumptionViewModel::Kind::makeGrouped({editor});
        snapshot.sessions = journal.sessions().get();
        snapshot.sessionsSince = journal.sessionsSince().get();
        snapshot.charges = journal.chargeSummaries().get();
        return snapshot;
    }
};

// A page that is not blank: it has something laid out to show.
bool shows(QWidget* page) { return page && !page->findChildren<QWidget*>().isEmpty() && page->sizeHint().height() > 0; }

TEST_F(StatsWindowTest, NavigatesEveryRouteOfARealStoreWithoutABlankPage) {
    StatsWindow window(navigation);
    window.setSnapshot(yearOfSessions());
    ASSERT_EQ(window.snapshot().sessions.size(), 730u);
    window.show();
    EXPECT_EQ(window.routeID(), "tab:session");
    EXPECT_TRUE(shows(window.page()));

    navigation.statsTab().set({StatsTab::history});
    EXPECT_EQ(window.routeID(), "tab:history");
    EXPECT_TRUE(shows(window.page()));

    navigation.selectedSessionID().set("s3");
    EXPECT_EQ(window.routeID(), "session:s3");
    EXPECT_TRUE(shows(window.page()));

    SelectedNight night;
    night.gap.startedAt = utc("2025-03-11T22:40:00Z");
    night.gap.endedAt = utc("2025-03-12T06:00:00Z");
    navigation.setSelectedNight(night);
    // The night route is keyed by the gap's start time.
    EXPECT_EQ(window.routeID(), "night:2025-03-11T22:40:00Z");
    EXPECT_TRUE(shows(window.page()));

    navigation.selectedPeriodAppName().set("Editor");
    EXPECT_EQ(window.routeID(), "period:Editor");
    EXPECT_TRUE(shows(window.page()));

    navigation.setSelectedAppID("editor");
    EXPECT_EQ(window.routeID(), "app:editor");
    EXPECT_TRUE(shows(window.page()));

    // Leaves the history tab with session, night, period and app selections stacked; the picker
    // must clear them all.
    window.chooseTab({StatsTab::session});
    EXPECT_EQ(window.routeID(), "tab:session") << "the picker closes every drill-down";
    EXPECT_FALSE(navigation.selectedSessionID().get());
    EXPECT_FALSE(navigation.selectedPeriodAppName().get());
    EXPECT_FALSE(navigation.selectedNight());
}

TEST_F(StatsWindowTest, PickerResetsEvenForTheSameTabAndTabChangesCloseTheBatteryPage) {
    StatsWindow window(navigation);
    navigation.statsTab().set({StatsTab::battery});
    navigation.batteryPage().set(BatteryPage::temperature);
    EXPECT_EQ(window.routeID(), "battery:temperature");
    navigation.statsTab().set({StatsTab::history});
    // Moving from battery to history drops the open battery page.
    EXPECT_FALSE(navigation.batteryPage().get()) << "any change of tab closes the battery page";

    navigation.selectedSessionID().set("x");
    int tabChanges = 0;
    // The subscription counts notifications while sub stays alive.
    auto sub = navigation.statsTab().subscribe([&](const StatsTab&) { ++tabChanges; });
    // Choosing the tab already shown still clears the session selection, yet sends no change.
    window.chooseTab({StatsTab::history});
    EXPECT_FALSE(navigation.selectedSessionID().get());
    EXPECT_EQ(tabChanges, 0) << "the same tab does not notify a change";
}

TEST_F(StatsWindowTest, AppearingAndLeavingAreReportedAndHintsLetClicksThrough) {
    int appeared = 0, disappeared = 0;
    StatsWindow::Hooks hooks;
    hooks.appeared = [&] { ++appeared; };
    hooks.disappeared = [&] { ++disappeared; };
    StatsWindow window(navigation, hooks);
    window.show();
    window.hide();
    EXPECT_EQ(appeared, 1);
    EXPECT_EQ(disappeared, 1);
    auto* layer = DSHintLayerView::of(window.page());
    ASSERT_TRUE(layer);
    // The hint layer must pass mouse events through to the page beneath.
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(window.minimumSize(), QSize(720, 520));
}

TEST_F(StatsWindowTest, UnknownApplicationIsDroppedAtOnce) {
    StatsWindow window(navigation);
    window.setSnapshot(yearOfSessions());
    // An id that no group has is cleared as soon as it is set, so the route stays on the tab.
    navigation.setSelectedAppID("nobody");
    EXPECT_FALSE(navigation.selectedAppID().get());
    EXPECT_EQ(window.routeID(), "tab:session");
}

TEST_F(StatsWindowTest, NewRouteStartsAtTheTopSameRouteKeepsItsPlace) {
    StatsWindow window(navigation);
    window.resize(720, 520);
    navigation.statsTab().set({StatsTab::history});
    navigation.statsPeriod().set(StatsPeriod{StatsPeriod::allTime});
    auto snapshot = yearOfSessions();
    window.setSnapshot(snapshot);
    window.show();
    QApplication::processEvents();
    auto* bar = window.scrollArea()->verticalScrollBar();
    // The year of sessions on the all-time history tab must be taller than 520 px for scrolling to
    // be tested.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    window.setSnapshot(snapshot);
    QApplication::processEvents();
    // Setting the same snapshot again keeps the scroll position.
    EXPECT_EQ(bar->value(), kept) << "same route";
    navigation.selectedSessionID().set("s1");
    QApplication::processEvents();
    // Opening a session is a new route and scrolls back to the top.
    EXPECT_EQ(bar->value(), 0) << "new route";
}

TEST_F(StatsWindowTest, JournalPaintsOnlyTheRowsOnScreen) {
    StatsWindow window(navigation);
    window.resize(720, 520);
    navigation.statsTab().set({StatsTab::history});
    navigation.statsPeriod().set(StatsPeriod{StatsPeriod::allTime});
    window.setSnapshot(yearOfSessions());
    auto* journal = window.page()->findChild<JournalListView*>("journal");
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->rowCount(), 6) << "three sessions and their gaps while collapsed";

    // Expand: every session of the year, as one painted widget.
    auto* link = window.page()->findChildren<DSExpandLink*>().back();
    link->click();
    journal = window.page()->findChild<JournalListView*>("journal");
    ASSERT_TRUE(journal);
    // More than 1400 rows come from 730 sessions plus the gaps between them.
    EXPECT_GT(journal->rowCount(), 1400);
    EXPECT_TRUE(journal->findChildren<QWidget*>().isEmpty()) << "no widget per row";
    window.show();
    QApplication::processEvents();
    journal->grab(QRect(0, 0, journal->width(), 520));
    // Only rows in the 520-pixel strip are formatted: its height in rows plus one partly shown row
    // at each edge.
    EXPECT_LE(journal->rowsFormatted(), 520 / JournalListView::rowHeight() + 2);
}

TEST_F(StatsWindowTest, JournalRowsAreAccessibleAndKeyboardOperable) {
    StatsWindow window(navigation);
    navigation.statsTab().set({StatsTab::history});
    window.setSnapshot(yearOfSessions());
    window.show();
    auto* journal = window.page()->findChild<JournalListView*>("journal");
    ASSERT_TRUE(journal);
    auto* iface = QAccessible::queryAccessibleInterface(journal);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::List);
    ASSERT_EQ(iface->childCount(), journal->rowCount());
    auto* first = iface->child(0);
    ASSERT_TRUE(first);
    // Asking for child 0 again returns the same interface pointer, not a new one.
    EXPECT_EQ(iface->child(0), first) << "one interface per row";
    EXPECT_EQ(iface->indexOfChild(first), 0);
    EXPECT_TRUE(first->text(QAccessible::Name).contains(QStringLiteral("90% \u2192 60%")));

    journal->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(journal, &down);
    QKeyEvent downAgain(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(journal, &downAgain);
    // Two Down presses from the first row land on row 2, which must be a session.
    ASSERT_EQ(journal->focusedRow(), 2);
    ASSERT_TRUE(journal->entry(2).session());
    const auto id = journal->entry(2).session()->id;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(journal, &enter);
    // Return on the focused row opens that session in the navigation.
    EXPECT_EQ(navigation.selectedSessionID().get(), id);
}

} // namespace
} // namespace vantorel
