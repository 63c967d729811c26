/*
 * Drives the battery tab through BatteryStatsHost inside a real StatsWindow, over an in-memory
 * store and real stats, navigation, journal and battery-health models whose manual executors only
 * run when settle drains them. Writing sessions to the store and refreshing the journal makes the
 * models publish. The host then calls its change hook, which refreshes the window through shown.
 * Navigation state decides the window's route, the detail page and whether the host reacts at all.
 * shown is set once the window exists and cleared in TearDown, so a hook that fires at any other
 * time touches no window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/stats/StatsWindow.h"
#include "desktop/stats/battery/BatteryDetailPageView.h"
#include "desktop/stats/battery/BatteryDischargePageView.h"
#include "desktop/stats/battery/BatteryStatsHost.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/battery/BatteryTabView.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::settle;
using stats_test::utc;

using vantorel::testing::ensureApp;

// A row runs its action on the space key as on a click.
void tap(QWidget* row) {
    // sendEvent is synchronous, so the row's action, and any navigation it causes, has happened
    // when tap returns.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(row, &key);
}

// Every clock and every session time in the fixture is measured from this instant.
const Instant kHostNow = utc("2025-04-10T09:00:00Z");

// A click on the picker's first segment, "24 hours".
void clickFirstSegment(DSInlineSegmented* picker) {
    // The picker is sized to its hint so that segmentRects describes real positions before the
    // click is aimed.
    picker->resize(picker->sizeHint());
    const QPointF centre = picker->segmentRects().at(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, picker->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, picker->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    QApplication::sendEvent(picker, &release);
}

// The window over real models: a Linux battery (cycles and capacities only)
// and a store the sessions are written to.
struct BatteryStatsHostTest : ::testing::Test {
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
    ManualClock clock{kHostNow};
    // The store shares the manual clock, so anything it stamps agrees with the models' view of
    // now.
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    // Work posted to these executors waits until settle(queue, main) drains it.
    ManualExecutor queue, main;
    // Declaration order matters from here down, since each model takes references to the ones
    // above.
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};
    JournalModel journal{*db, queue, main, clock, stats, navigation, "/nonexistent/vantorel.sqlite"};
    // The health model reads this member on every call, so a test can swap in another biography,
    // as the no-battery test does.
    BatteryBiography controller = linuxBattery();
    BatteryHealthModel health{*db, queue, main, [this] { return controller; }, [] { return std::nullopt; },
                              [this] { return clock.now(); }};
    int chargeLimitOpened = 0;
    StatsWindow* shown = nullptr;
    // The host is given its models, a source of now, a change hook that refreshes whichever window
    // shown points to, a charge-limit opener that only counts, and the clock.
    BatteryStatsHost host{{health, journal, stats, navigation},
                          [this] { return clock.now(); },
                          [this] {
                              if (shown) shown->refresh();
                          },
                          [this] { ++chargeLimitOpened; },
                          clock};
    std::unique_ptr<StatsWindow> window;

    static BatteryBiography linuxBattery() {
        BatteryBiography b;
        b.cycleCount = 312;
        b.designCapacity = 5000;
        b.nominalCapacity = 4512;
        b.measuredCapacity = 4512;
        b.healthPercent = 90.24;
        return b;
    }

    void SetUp() override {
        ensureApp();
        // Opening the health model and settling loads its data before the window asks the host for
        // a page.
        health.windowOpened();
        settle(queue, main);
        StatsWindow::Hooks hooks;
        // The window builds its battery tab from the host's page.
        hooks.batteryTab = [this] { return host.page(); };
        window = std::make_unique<StatsWindow>(navigation, hooks);
        shown = window.get();
        window->chooseTab({StatsTab::battery});
    }
    // Members are destroyed in reverse order, so the window goes before the host. Clearing shown
    // first stops a late hook from refreshing it.
    void TearDown() override { shown = nullptr; }

    // Saves count one-hour sessions, the i-th starting i days before kHostNow, each going from 90%
    // to 80% on 5 Wh. It then refreshes the journal and settles so the published rows reach the
    // tab. For example, count 3 writes s1, s2 and s3, starting one, two and three days back.
    void recordSessions(int count) {
        for (int i = 1; i <= count; ++i) {
            const Instant start = kHostNow.addingSeconds(-86'400.0 * i);
            auto s = stats_test::session("s" + std::to_string(i), start, start.addingSeconds(3'600), 3'600);
            s.energyWh = 5;
            s.startChargePercent = 90;
            s.endChargePercent = 80;
            ASSERT_TRUE(db->save(s).ok());
        }
        journal.refreshJournal();
        settle(queue, main);
    }

    // Looked up on the current page each time, since publishes and navigation rebuild it. Null
    // when another page is shown.
    BatteryTabView* tab() const { return window->page()->findChild<BatteryTabView*>(); }
    BatteryDetailPageView* detail() const { return window->page()->findChild<BatteryDetailPageView*>(); }

    std::vector<std::string> values() const {
        std::vector<std::string> out;
        for (auto* row : tab()->rows()) out.push_back(row->row().value);
        return out;
    }
};

// Before any sessions, only the capacity and standing rows exist.
TEST_F(BatteryStatsHostTest, TabShowsTheModelsRowsAndFollowsWhatTheyPublish) {
    ASSERT_NE(tab(), nullptr);
    EXPECT_FALSE(tab()->showsEmptyState());
    // Capacity from this month's sample and the standing; nothing Linux does not report.
    EXPECT_EQ(values(), (std::vector<std::string>{"90% of factory", "above typical"}));
    EXPECT_EQ(tab()->bridge(), nullptr) << "no life bands yet";

    recordSessions(3);
    ASSERT_NE(tab(), nullptr) << "the journal's publish rebuilds the tab";
    // Once sessions exist, the life row ("10 hr" for 10 points lost per hour) and the discharge
    // row are added.
    EXPECT_EQ(tab()->rows().size(), 4u);
    EXPECT_EQ(values()[2], "10 hr");
    ASSERT_NE(tab()->bridge(), nullptr);
    // The bridge switches navigation to the session tab.
    tap(tab()->bridge());
    EXPECT_EQ(navigation.statsTab().get().value, StatsTab::session);
}

TEST_F(BatteryStatsHostTest, RowOpensItsDetailPageAndBackReturnsToTheTab) {
    recordSessions(3);
    ASSERT_NE(tab(), nullptr);
    // With four rows, index 3 is the discharge row.
    tap(tab()->rows()[3]); // discharge
    EXPECT_EQ(window->routeID(), "battery:discharge");
    ASSERT_NE(detail(), nullptr);
    auto* discharge = qobject_cast<BatteryDischargePageView*>(detail()->section());
    ASSERT_NE(discharge, nullptr);
    EXPECT_EQ(discharge->scope(), BatteryDischargePage::Scope::tenDays);

    // The chosen scope stays while the models publish; a page opened anew starts over.
    clickFirstSegment(discharge->picker());
    ASSERT_EQ(discharge->scope(), BatteryDischargePage::Scope::day);
    // A publish may rebuild the section, so the pointer is fetched again before the kept scope is
    // checked.
    recordSessions(4);
    discharge = qobject_cast<BatteryDischargePageView*>(detail()->section());
    ASSERT_NE(discharge, nullptr);
    EXPECT_EQ(discharge->scope(), BatteryDischargePage::Scope::day);

    auto* back = detail()->findChild<DSBackLink*>();
    ASSERT_NE(back, nullptr);
    // Going back clears the battery page, and reopening the row shows the default ten-day scope
    // again.
    back->click();
    ASSERT_NE(tab(), nullptr);
    EXPECT_FALSE(navigation.batteryPage().get());
    tap(tab()->rows()[3]);
    discharge = qobject_cast<BatteryDischargePageView*>(detail()->section());
    ASSERT_NE(discharge, nullptr);
    EXPECT_EQ(discharge->scope(), BatteryDischargePage::Scope::tenDays);

    // "All sessions" goes to the history tab, which closes the battery page.
    const auto rows = discharge->findChildren<DSWindowRowView*>();
    ASSERT_EQ(rows.size(), 1);
    tap(rows.front());
    EXPECT_EQ(navigation.statsTab().get().value, StatsTab::history);
    EXPECT_FALSE(navigation.batteryPage().get());
    EXPECT_EQ(window->routeID(), "tab:history");
}

// A store with no sessions and a battery-less health model, behind a bare host with no window,
// whose change hook only counts. The hook fires only for publishes seen while the battery tab is
// selected and something changed.
TEST_F(BatteryStatsHostTest, NoBatteryShowsTheEmptyStateAndOtherTabsAreLeftAlone) {
    controller = BatteryBiography::empty();
    auto empty = std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    BatteryHealthModel none{*empty, queue, main, [] { return BatteryBiography::empty(); },
                            [] { return std::nullopt; }, [this] { return clock.now(); }};
    int changes = 0;
    BatteryStatsHost bare{{none, journal, stats, navigation}, [this] { return clock.now(); }, [&] { ++changes; }};
    // The page is owned here, since no window adopts it.
    std::unique_ptr<QWidget> page(bare.page());
    auto* view = qobject_cast<BatteryTabView*>(page.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->showsEmptyState());

    none.windowOpened();
    settle(queue, main);
    EXPECT_EQ(changes, 0) << "nothing changed";
    navigation.statsTab().set({StatsTab::history});
    // recordSessions writes to the fixture's store and journal, which the bare host shares. Its
    // publishes reach the host while navigation is on the history tab.
    recordSessions(2);
    EXPECT_EQ(changes, 0) << "the battery tab is not shown";
    navigation.statsTab().set({StatsTab::battery});
    recordSessions(3);
    // Back on the battery tab, one publish yields exactly one change call.
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace vantorel
