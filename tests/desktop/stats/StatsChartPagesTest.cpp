/*
 * Exercises the statistics window's session chart and application pages against a real StatsModel
 * and StatsNavigation built over an in-memory store, a manual clock and manual executors. Each
 * test builds a StatsWindow from the navigation, hands it a StatsSnapshot, then drives it through
 * navigation setters, widget clicks or key events. Because a selection or new data rebuilds the
 * page, tests look widgets up again by object name after each step instead of keeping earlier
 * pointers. AppPagesTest stores every history request the window makes through its hooks, so each
 * test decides when, and in what order, answers arrive, including after the page has changed or
 * the window is gone.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSReceiptBlock.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/PageCrossfade.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"
#include "support/ToolTipText.h"

namespace vantorel {
namespace {

using stats_test::utc;
using vantorel::testing::ensureApp;

// The fixed instant the manual clock starts at and every snapshot stamps as now, so relative
// labels and the running session stay put.
const Instant kPagesNow = utc("2025-03-12T15:00:00Z");
const Instant kPagesFirst = utc("2025-03-12T13:00:00Z"); // 14:00 in Berlin

// Builds a running application group whose consumed fraction is its watts over 20, so 6 W gives
// 0.3 and 1 W gives 0.05.
ConsumptionViewModel::Group appGroup(std::string id, double watts) {
    ConsumptionViewModel::Group g;
    g.id = id;
    g.name = "App " + id;
    g.watts = watts;
    g.consumedFraction = watts / 20;
    g.isRunning = true;
    return g;
}

// Members are built in declaration order: the locale is pinned first, the clock before the store
// that takes it, and the store and executors before the StatsModel and the navigation over it.
struct SessionChartTest : ::testing::Test {
    // The Berlin zone is what turns the 13:00 UTC bucket start into the 14:00 that the head and
    // accessibility labels below expect.
    ScopedLocale pinned{LocaleContext("en_GB", "Europe/Berlin")};
    ManualClock clock{kPagesNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};

    // Widgets need the application object, so it must exist before any test builds a window.
    void SetUp() override { ensureApp(); }

    // Four 15-minute buckets of the session under way and five applications.
    static StatsSnapshot snapshot(bool withBuckets = true) {
        StatsSnapshot s;
        s.now = kPagesNow;
        s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 100, .dischargeWatts = 8});
        s.consumption.kind =
            ConsumptionViewModel::Kind::makeGrouped({appGroup("a", 6), appGroup("b", 4), appGroup("c", 3), appGroup("d", 2), appGroup("e", 1)});
        // The running session s1 spans from kPagesFirst up to kPagesNow and carries 6 Wh.
        auto session = stats_test::session("s1", kPagesFirst, kPagesNow, 3600);
        session.energyWh = 6;
        s.sessions = {session};
        s.runningSessionID = "s1";
        // Bucket i starts 900·i seconds after kPagesFirst and ends 900 seconds later, with app
        // energy 0.5, 1.0, 1.5 and 2.0 Wh on a flat 0.5 Wh baseline.
        if (withBuckets)
            for (int i = 0; i < 4; ++i)
                s.buckets.push_back({.id = kPagesFirst.addingSeconds(900.0 * i),
                                     .end = kPagesFirst.addingSeconds(900.0 * (i + 1)),
                                     .appWh = 0.5 * (i + 1),
                                     .baselineWh = 0.5,
                                     .measuredSeconds = 900});
        return s;
    }
};

// Sends a left press and then a release to the widget's centre, delivered at once by sendEvent, so
// no event loop has to run; the release reports no buttons held.
void click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Returns null when the page has no list head with this name, which the tests assert on.
DSListHeadView* head(QWidget* page) { return page->findChild<DSListHeadView*>("apps-head"); }

// Choosing a bar selects its bucket in the navigation, marks the bar and retitles the head with
// the bucket's local span; the clear link undoes all three.
TEST_F(SessionChartTest, ChoosingABucketFiltersTheHeadAndClearingRestoresIt) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot());
    auto* chart = window.page()->findChild<DSBarChartView*>("session-chart");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->chart().bars.size(), 4u);
    ASSERT_TRUE(chart->chart().averageValue);
    EXPECT_EQ(chart->chart().averageValue->number, "6.0") << "the session's own average";
    EXPECT_EQ(head(window.page())->title()->text(), QStringLiteral("ENERGY BY APP"));
    EXPECT_TRUE(head(window.page())->infoDot());

    // Column 0 is the first bucket, whose id is kPagesFirst.
    chart->activateColumn(0);
    EXPECT_EQ(navigation.selectedStatsBucket().get(), kPagesFirst);
    // The selection rebuilds the page, so the chart is looked up again rather than read through
    // the old pointer.
    chart = window.page()->findChild<DSBarChartView*>("session-chart");
    EXPECT_EQ(chart->chart().selection, kPagesFirst) << "the chosen bar is marked";
    auto* h = head(window.page());
    // 13:00 UTC is 14:00 in Berlin, and the bucket's 900 seconds run it to 14:15.
    EXPECT_EQ(h->title()->text(), QStringLiteral("Apps \u00b7 14:00\u201314:15"));
    EXPECT_FALSE(h->infoDot()) << "no info control while filtered";
    auto* clear = window.page()->findChild<DSInlineLink*>("clear-filter");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->text(), QStringLiteral("clear filter \u00d7"));

    // The clear link resets the bucket selection and drops itself from the rebuilt page.
    clear->click();
    EXPECT_FALSE(navigation.selectedStatsBucket().get());
    EXPECT_EQ(head(window.page())->title()->text(), QStringLiteral("ENERGY BY APP"));
    EXPECT_FALSE(window.page()->findChild<DSInlineLink*>("clear-filter"));
}

// Expands the application list, then selects a bucket straight through the navigation rather than
// the chart.
TEST_F(SessionChartTest, ChoosingABucketCollapsesAnExpandedList) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot());
    auto* link = window.page()->findChild<DSExpandLink*>();
    ASSERT_TRUE(link);
    link->click();
    ASSERT_TRUE(window.page()->findChild<DSExpandLink*>()->isExpanded());
    // kPagesFirst plus 900 seconds is the id of the second bucket.
    navigation.setSelectedStatsBucket(kPagesFirst.addingSeconds(900));
    auto* collapsed = window.page()->findChild<DSExpandLink*>();
    // Either outcome passes: no expand link at all, or one that is no longer expanded.
    EXPECT_TRUE(!collapsed || !collapsed->isExpanded());
}

// With no buckets the page builds no chart, yet it still shows the unfiltered head.
TEST_F(SessionChartTest, WithoutBucketsNoChartButTheHeadAndListStay) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot(false));
    EXPECT_FALSE(window.page()->findChild<DSBarChartView*>());
    ASSERT_TRUE(head(window.page()));
    EXPECT_EQ(head(window.page())->title()->text(), QStringLiteral("ENERGY BY APP"));
}

// Checks that the chart takes focus by tab and click, exposes one accessible child per bar, and
// selects with the arrow and Return keys.
TEST_F(SessionChartTest, ChartColumnsAreAccessibleAndKeyboardOperable) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot());
    // The window is shown so the chart can take focus and receive key events.
    window.show();
    auto* chart = window.page()->findChild<DSBarChartView*>("session-chart");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->focusPolicy(), Qt::StrongFocus);
    auto* iface = QAccessible::queryAccessibleInterface(chart);
    ASSERT_TRUE(iface);
    ASSERT_EQ(iface->childCount(), 4);
    EXPECT_EQ(iface->indexOfChild(iface->child(3)), 3);
    // Child 1 is the second bucket, which starts at 14:15 Berlin time.
    EXPECT_TRUE(iface->child(1)->text(QAccessible::Name).startsWith(QStringLiteral("14:15")))
        << iface->child(1)->text(QAccessible::Name).toStdString();

    chart->setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // A single Right then Return lands on the second bucket, so the keyboard cursor starts on the
    // first column.
    QApplication::sendEvent(chart, &right);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(chart, &enter);
    EXPECT_EQ(navigation.selectedStatsBucket().get(), kPagesFirst.addingSeconds(900));
    // Return on the chosen column again un-chooses it.
    chart = window.page()->findChild<DSBarChartView*>("session-chart");
    // Activating the column that is already chosen clears the selection instead of choosing it
    // again.
    chart->activateColumn(1);
    EXPECT_FALSE(navigation.selectedStatsBucket().get());
}

// The application page over a live list of two applications and a month of
// sessions where the editor ran in four.
struct AppPagesTest : SessionChartTest {
    // Each history request, answered when the test says.
    std::vector<std::pair<std::string, std::function<void(AppHistory)>>> asked;
    std::vector<std::string> quits;

    // appHistory only records the key and its completion and never answers it; quitGroup records
    // the group id it is asked to quit.
    StatsWindow::Hooks hooks() {
        StatsWindow::Hooks h;
        h.appHistory = [this](const std::string& key, std::function<void(AppHistory)> done) {
            asked.emplace_back(key, std::move(done));
        };
        h.quitGroup = [this](const std::string& id) { quits.push_back(id); };
        return h;
    }

    // Builds a process row whose id and name are both the given name, with no path set.
    static ConsumptionViewModel::Process process(std::string name, double fraction, int pid) {
        ConsumptionViewModel::Process p;
        p.id = name;
        p.name = name;
        p.consumedFraction = fraction;
        p.pid = pid;
        return p;
    }

    // The editor is live at 4 W beside a 2 W browser unless editorLive is false, in which case
    // only the browser remains. Four one-hour sessions of 8 Wh start one to four days before now,
    // each giving the editor a 0.5 share.
    static StatsSnapshot pages(bool editorLive = true) {
        auto s = snapshot();
        auto editor = appGroup("editor", 4);
        editor.name = "Editor";
        editor.savingsTrusted = true;
        editor.stretchLow = 0.05;
        editor.processes = {process("Editor", 0.6, 120), process("Editor Helper (Renderer)", 0.3, 121)};
        auto browser = appGroup("browser", 2);
        s.consumption.kind = editorLive ? ConsumptionViewModel::Kind::makeGrouped({editor, browser})
                                        : ConsumptionViewModel::Kind::makeGrouped({browser});
        s.sessions.clear();
        for (int i = 0; i < 4; ++i) {
            // i = 0 starts 86400 seconds before now, which the period page later labels
            // "Yesterday".
            const Instant start = kPagesNow.addingSeconds(-86400.0 * (i + 1));
            auto session = stats_test::session("r" + std::to_string(i), start, start.addingSeconds(3600), 3600);
            session.energyWh = 8;
            session.topApps = {{.name = "Editor", .iconPath = std::nullopt, .share = 0.5}};
            s.sessions.push_back(session);
        }
        return s;
    }

    // Points are 600 seconds apart from kPagesFirst, so {1, 2, 4} yields three bars at 0, 600 and
    // 1200 seconds; the average and process list are fixed whatever the watts.
    static AppHistory history(std::vector<double> watts) {
        AppHistory h;
        for (std::size_t i = 0; i < watts.size(); ++i)
            h.points.push_back({.id = kPagesFirst.addingSeconds(600.0 * static_cast<double>(i)), .watts = watts[i]});
        h.avgWatts = 2;
        h.processes = {{.name = "Editor", .energyWh = 1, .appEnergyPct = 100}};
        return h;
    }
};

// Each open of an application page, and each live change while it is open, asks for history once;
// an answer is shown only if it belongs to the request for the page that is open now.
TEST_F(AppPagesTest, HistoryOfTheOpenApplicationOnlyAndNoneAfterTheWindowIsGone) {
    auto window = std::make_unique<StatsWindow>(navigation, hooks());
    window->setSnapshot(pages());
    navigation.setSelectedAppID("editor");
    ASSERT_EQ(window->routeID(), "app:editor");
    // Opening the page issues exactly one request, keyed by the group id.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "editor");
    EXPECT_FALSE(window->page()->findChild<DSBarChartView*>("app-chart")) << "the empty text until it arrives";

    asked[0].second(history({1, 2, 4}));
    auto* chart = window->page()->findChild<DSBarChartView*>("app-chart");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->chart().bars.size(), 3u);

    // The user moves on before the browser's history and the editor's reload arrive.
    window->setSnapshot([] {
        auto s = pages();
        // Group 0 is the editor; changing its watts is enough to make the open page ask again.
        s.consumption.kind.grouped[0].watts = 5; // the live list moved: the page asks again
        return s;
    }());
    ASSERT_EQ(asked.size(), 2u);
    // Switching to the browser issues request 2 while requests 0 and 1 have already been answered
    // or are still pending.
    navigation.setSelectedAppID("browser");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].first, "browser");
    // Request 1 was the editor's reload, and it arrives after the page has moved to the browser.
    asked[1].second(history({9, 9, 9}));
    EXPECT_FALSE(window->page()->findChild<DSBarChartView*>("app-chart")) << "the editor's late history is dropped";
    EXPECT_EQ(window->appFeed().history(), AppHistory::empty());

    // With the page closed, the browser's pending answer has no page to land on.
    navigation.setSelectedAppID(std::nullopt);
    asked[2].second(history({1, 1}));
    EXPECT_EQ(window->routeID(), "tab:session");
    EXPECT_EQ(window->appFeed().history(), AppHistory::empty()) << "a closed page receives nothing";

    navigation.setSelectedAppID("editor");
    ASSERT_EQ(asked.size(), 4u);
    // The window is destroyed while request 3 is still unanswered.
    window.reset();
    asked[3].second(history({1, 2})); // the window is gone: nothing to reach, nothing to crash
}

// Process names and paths come from other programs: the application page's
// process rows show them as they stand, their tooltips too.
TEST_F(AppPagesTest, ProcessRowsShowOutsideNamesAsTheyStand) {
    // Markup-like names and paths must be shown literally in both row titles and tooltips.
    StatsWindow window(navigation, hooks());
    auto s = pages();
    auto bold = process("<b>Bold</b> Helper", 0.6, 120);
    bold.path = "/opt/<img src=x>/helper";
    // Replaces the editor's processes with one that has a path and one that has none.
    s.consumption.kind.grouped[0].processes = {bold, process("Tom &amp; Jerry", 0.3, 121)};
    window.setSnapshot(s);
    navigation.setSelectedAppID("editor");
    auto* grouping = window.page()->findChild<DSInlineSegmented*>("grouping");
    ASSERT_TRUE(grouping);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Right on the grouping control switches the composition to one row per process.
    QApplication::sendEvent(grouping, &right);
    auto* list = window.page()->findChild<DSWindowListView*>("composition");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    // For each row, the shown title and then the tooltip: the path when there is one, otherwise
    // the name.
    const std::pair<std::string, std::string> shown[] = {{"<b>Bold</b> Helper", "/opt/<img src=x>/helper"},
                                                        {"Tom &amp; Jerry", "Tom &amp; Jerry"}};
    for (int i = 0; i < 2; ++i) {
        auto* row = qobject_cast<DSWindowRowView*>(list->row(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->title()->text().toStdString(), shown[i].first);
        EXPECT_EQ(vantorel::testing::renderedToolTip(row), shown[i].second);
    }
}

// The composition first lists at least one grouped row, then one row per process after the
// grouping switch; an application that is not live takes its composition from its history once
// that arrives.
TEST_F(AppPagesTest, CompositionFollowsTheGroupingAndFallsBackToTheHistory) {
    StatsWindow window(navigation, hooks());
    window.setSnapshot(pages());
    navigation.setSelectedAppID("editor");
    auto* list = window.page()->findChild<DSWindowListView*>("composition");
    ASSERT_TRUE(list);
    const int roles = list->count();
    EXPECT_GE(roles, 1);
    auto* grouping = window.page()->findChild<DSInlineSegmented*>("grouping");
    ASSERT_TRUE(grouping);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grouping, &right);
    list = window.page()->findChild<DSWindowListView*>("composition");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2) << "one row per process";
    EXPECT_EQ(list->row(0)->toolTip(), QStringLiteral("Editor")) << "no path: the name as help";

    // Not live: the composition comes from the history, and says so.
    window.setSnapshot(pages(false));
    navigation.setSelectedAppID(std::nullopt);
    StatsSnapshot s = pages(false);
    s.statsConsumption = pages().consumption; // the session still names the editor
    window.setSnapshot(s);
    navigation.setSelectedAppID("editor");
    ASSERT_EQ(window.routeID(), "app:editor");
    EXPECT_FALSE(window.page()->findChild<QWidget*>("composition-section")) << "nothing live, no history yet";
    // asked.back() is the request made by reopening the page, and answering it builds the section.
    asked.back().second(history({1, 2}));
    auto* section = window.page()->findChild<QWidget*>("composition-section");
    ASSERT_TRUE(section);
    bool saysHistorical = false;
    // The historical note can be any of the section's labels named "note", so every one of them is
    // checked.
    for (auto* label : section->findChildren<DSLabel*>("note"))
        saysHistorical |= label->text().startsWith(QStringLiteral("This breakdown is from the session"));
    EXPECT_TRUE(saysHistorical);
}

// Quit sends the group id to quitGroup and asks for a receipt by display name; the period bridge
// row opens the period page for that name in place of the application page.
TEST_F(AppPagesTest, QuitReceiptAndThePeriodRowWriteWhereThePartsSay) {
    auto h = hooks();
    std::vector<std::string> receiptsAsked;
    // Answered at once, inside the page's own build.
    h.appReceipt = [&](const std::string& name, std::function<void(std::optional<QuitReceipt>)> done) {
        receiptsAsked.push_back(name);
        done(QuitReceipt{.appName = name, .deltaWatts = 2.5, .minutesGained = 12, .promisedMinutes = 10,
                         .promisedMinutesLow = 8, .promisedMinutesHigh = 14});
    };
    StatsWindow window(navigation, h);
    window.setSnapshot(pages());
    navigation.setSelectedAppID("editor");
    auto* quit = window.page()->findChild<DSButton*>("quit");
    ASSERT_TRUE(quit);
    quit->click();
    EXPECT_EQ(quits, std::vector<std::string>{"editor"});
    EXPECT_EQ(receiptsAsked, std::vector<std::string>{"Editor"});
    EXPECT_TRUE(window.page()->findChild<DSReceiptBlock*>());

    auto* bridge = window.page()->findChild<DSWindowListView*>("period-bridge");
    ASSERT_TRUE(bridge);
    auto* row = qobject_cast<DSWindowRowView*>(bridge->row(0));
    ASSERT_TRUE(row);
    // The 2 hrs agrees with four one-hour sessions at a 0.5 share each.
    EXPECT_EQ(row->row().title, "Editor over 30 days \u2014 2 hrs in 4 sessions");
    // Clicking the row clears the application selection and selects the period application, which
    // changes the route.
    click(row);
    EXPECT_FALSE(navigation.selectedAppID().get());
    EXPECT_EQ(navigation.selectedPeriodAppName().get(), std::optional<std::string>("Editor"));
    EXPECT_EQ(window.routeID(), "period:Editor");

    // A closed application offers no Quit.
    navigation.selectedPeriodAppName().set(std::nullopt);
    auto s = pages();
    s.consumption.kind.grouped[0].isRunning = false;
    window.setSnapshot(s);
    navigation.setSelectedAppID("editor");
    EXPECT_FALSE(window.page()->findChild<DSButton*>("quit"));
}

// The period page lists three runs until the expand link shows all four; clicking a run opens that
// session and leaves the period page.
TEST_F(AppPagesTest, PeriodPageShowsThreeRunsThenAllAndOpensARun) {
    StatsWindow window(navigation);
    window.setSnapshot(pages());
    navigation.selectedPeriodAppName().set("Editor");
    ASSERT_EQ(window.routeID(), "period:Editor");
    auto* runs = window.page()->findChild<DSWindowListView*>("runs");
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->count(), 3);
    auto* link = window.page()->findChild<DSExpandLink*>();
    ASSERT_TRUE(link);
    link->click();
    runs = window.page()->findChild<DSWindowListView*>("runs");
    EXPECT_EQ(runs->count(), 4);
    auto* first = qobject_cast<DSWindowRowView*>(runs->row(0));
    ASSERT_TRUE(first);
    // Run r0 began 86400 seconds before now, the newest of the four, and its 50% caption is the
    // editor's 0.5 share.
    EXPECT_EQ(first->row().title, "Yesterday");
    EXPECT_EQ(first->row().valueCaption, std::optional<std::string>("50%"));
    click(first);
    EXPECT_FALSE(navigation.selectedPeriodAppName().get());
    EXPECT_EQ(navigation.selectedSessionID().get(), std::optional<std::string>("r0"));
}

} // namespace
// On screen, changing the grouping fades the old composition out as a new page does.
TEST_F(AppPagesTest, ChangingTheGroupingCrossfades) {
    StatsWindow window(navigation, hooks());
    window.setSnapshot(pages());
    window.resize(720, 800);
    window.show();
    navigation.setSelectedAppID("editor");
    // Deletes the fades left by opening the page, so the count below sees only the fade made by
    // the grouping change.
    for (auto* fade : window.findChildren<PageCrossfade*>()) delete fade;
    auto* grouping = window.page()->findChild<DSInlineSegmented*>("grouping");
    ASSERT_TRUE(grouping);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grouping, &right);
    // Exactly one fade follows the grouping change.
    EXPECT_EQ(window.findChildren<PageCrossfade*>().size(), 1u);
    // Data arriving for the same page afterwards rebuilds it without a fade.
    for (auto* fade : window.findChildren<PageCrossfade*>()) delete fade;
    // The same snapshot again rebuilds the page with no fade.
    window.setSnapshot(pages());
    EXPECT_TRUE(window.findChildren<PageCrossfade*>().empty());
}

} // namespace vantorel
