#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>

#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::utc;
using vantorel::testing::ensureApp;

const Instant kNow = utc("2025-03-12T15:00:00Z");
const Instant kFirst = utc("2025-03-12T13:00:00Z"); // 14:00 in Berlin

ConsumptionViewModel::Group app(std::string id, double watts) {
    ConsumptionViewModel::Group g;
    g.id = id;
    g.name = "App " + id;
    g.watts = watts;
    g.consumedFraction = watts / 20;
    g.isRunning = true;
    return g;
}

struct SessionChartTest : ::testing::Test {
    ScopedLocale pinned{LocaleContext("en_GB", "Europe/Berlin")};
    ManualClock clock{kNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};

    void SetUp() override { ensureApp(); }

    // Four 15-minute buckets of the session under way and five applications.
    static StatsSnapshot snapshot(bool withBuckets = true) {
        StatsSnapshot s;
        s.now = kNow;
        s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 100, .dischargeWatts = 8});
        s.consumption.kind =
            ConsumptionViewModel::Kind::makeGrouped({app("a", 6), app("b", 4), app("c", 3), app("d", 2), app("e", 1)});
        auto session = stats_test::session("s1", kFirst, kNow, 3600);
        session.energyWh = 6;
        s.sessions = {session};
        s.runningSessionID = "s1";
        if (withBuckets)
            for (int i = 0; i < 4; ++i)
                s.buckets.push_back({.id = kFirst.addingSeconds(900.0 * i),
                                     .end = kFirst.addingSeconds(900.0 * (i + 1)),
                                     .appWh = 0.5 * (i + 1),
                                     .baselineWh = 0.5,
                                     .measuredSeconds = 900});
        return s;
    }
};

DSListHeadView* head(QWidget* page) { return page->findChild<DSListHeadView*>("apps-head"); }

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

    chart->activateColumn(0);
    EXPECT_EQ(navigation.selectedStatsBucket().get(), kFirst);
    chart = window.page()->findChild<DSBarChartView*>("session-chart");
    EXPECT_EQ(chart->chart().selection, kFirst) << "the chosen bar is marked";
    auto* h = head(window.page());
    EXPECT_EQ(h->title()->text(), QStringLiteral("Apps \u00b7 14:00\u201314:15"));
    EXPECT_FALSE(h->infoDot()) << "no info control while filtered";
    auto* clear = window.page()->findChild<DSInlineLink*>("clear-filter");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->text(), QStringLiteral("clear filter \u00d7"));

    clear->click();
    EXPECT_FALSE(navigation.selectedStatsBucket().get());
    EXPECT_EQ(head(window.page())->title()->text(), QStringLiteral("ENERGY BY APP"));
    EXPECT_FALSE(window.page()->findChild<DSInlineLink*>("clear-filter"));
}

TEST_F(SessionChartTest, ChoosingABucketCollapsesAnExpandedList) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot());
    auto* link = window.page()->findChild<DSExpandLink*>();
    ASSERT_TRUE(link);
    link->click();
    ASSERT_TRUE(window.page()->findChild<DSExpandLink*>()->isExpanded());
    navigation.setSelectedStatsBucket(kFirst.addingSeconds(900));
    auto* collapsed = window.page()->findChild<DSExpandLink*>();
    EXPECT_TRUE(!collapsed || !collapsed->isExpanded());
}

TEST_F(SessionChartTest, WithoutBucketsNoChartButTheHeadAndListStay) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot(false));
    EXPECT_FALSE(window.page()->findChild<DSBarChartView*>());
    ASSERT_TRUE(head(window.page()));
    EXPECT_EQ(head(window.page())->title()->text(), QStringLiteral("ENERGY BY APP"));
}

TEST_F(SessionChartTest, ChartColumnsAreAccessibleAndKeyboardOperable) {
    StatsWindow window(navigation);
    window.setSnapshot(snapshot());
    window.show();
    auto* chart = window.page()->findChild<DSBarChartView*>("session-chart");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->focusPolicy(), Qt::StrongFocus);
    auto* iface = QAccessible::queryAccessibleInterface(chart);
    ASSERT_TRUE(iface);
    ASSERT_EQ(iface->childCount(), 4);
    EXPECT_EQ(iface->indexOfChild(iface->child(3)), 3);
    EXPECT_TRUE(iface->child(1)->text(QAccessible::Name).startsWith(QStringLiteral("14:15")))
        << iface->child(1)->text(QAccessible::Name).toStdString();

    chart->setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(chart, &right);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(chart, &enter);
    EXPECT_EQ(navigation.selectedStatsBucket().get(), kFirst.addingSeconds(900));
    // Return on the chosen column again un-chooses it.
    chart = window.page()->findChild<DSBarChartView*>("session-chart");
    chart->activateColumn(1);
    EXPECT_FALSE(navigation.selectedStatsBucket().get());
}

} // namespace
} // namespace vantorel
