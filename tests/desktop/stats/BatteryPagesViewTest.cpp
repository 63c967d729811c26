/*
 * Builds the battery tab, detail and discharge page views straight from hand-made inputs, with no
 * models behind them, and drives them with synthetic key and mouse events. The checks cover which
 * rows the tab lists and the callbacks they fire, the empty state, the caption and reason each
 * detail page shows without data, when the charge-limit link appears, and the discharge page's
 * switch from its ten-day bars to the day's line chart. The helpers make sessions and a biography
 * holding only cycle and capacity figures. A pinned en_US/UTC locale keeps formatted values such
 * as "10 hr" stable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>
#include <vector>

#include "core/support/Clock.h"
#include "core/support/LocaleContext.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSLineChartView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSChartLegendView.h"
#include "core/viewmodel/BatteryDaySegment.h"
#include "desktop/stats/battery/BatteryDetailPageView.h"
#include "desktop/stats/battery/BatteryDischargePageView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/battery/BatteryTabView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

// A row runs its action on the space key as on a click.
void tap(QWidget* row) {
    // sendEvent delivers synchronously, so the row's action has run by the time tap returns.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(row, &key);
}

class BatteryPagesView : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
    // Holds the locale for the whole of each test, since views format their text while they are
    // being built.
    ScopedLocale pin{LocaleContext("en_US", "UTC")};
};

// An instant on day d at hour h, on the hour, in UTC, of one fixed month.
Instant utc(int d, int h) { return instantFromCivil({2025, 6, d, h, 0, 0, 0}); }

// A session starting at start and lasting seconds, fully measured, running from charge from to
// charge to and drawing wh. Its id comes from its start instant.
SessionSummary session(Instant start, double seconds, double from, double to, double wh) {
    SessionSummary s;
    s.id = start.identifier();
    s.startedAt = start;
    s.endedAt = start.addingSeconds(seconds);
    s.energyWh = wh;
    s.startChargePercent = from;
    s.endChargePercent = to;
    s.measuredSeconds = seconds;
    return s;
}

// Only cycle count, capacities and health are set. Fields left at their defaults stand for what
// the platform does not report.
BatteryBiography linuxBattery() {
    BatteryBiography b;
    b.cycleCount = 312;
    b.designCapacity = 5000;
    b.nominalCapacity = 4512;
    b.measuredCapacity = 4512;
    b.healthPercent = 90.24;
    return b;
}

} // namespace

TEST_F(BatteryPagesView, TabListsRowsInPageOrderAndOpensThem) {
    BatteryTab tab;
    tab.biography = linuxBattery();
    // One session losing 10 points of charge in an hour. The life row's "10 hr" matches 100 points
    // at that rate.
    tab.sessions = {session(utc(12, 9), 3'600, 90, 80, 5)};
    tab.now = utc(15, 20);
    std::vector<BatteryPage> opened;
    int consumption = 0;
    // The second callback is the way to the consumption, which is what makes the tab show a
    // bridge.
    BatteryTabView view(tab, [&](BatteryPage p) { opened.push_back(p); }, [&] { ++consumption; });
    ASSERT_EQ(view.rows().size(), 3u); // standing, life, discharge
    EXPECT_EQ(view.rows()[1]->row().value, "10 hr");
    // Opening pages in the order discharge then standing checks that each row reports its own page
    // and that the calls arrive in tap order.
    tap(view.rows()[2]);
    tap(view.rows()[0]);
    EXPECT_EQ(opened, (std::vector<BatteryPage>{BatteryPage::discharge, BatteryPage::standing}));
    ASSERT_NE(view.bridge(), nullptr);
    tap(view.bridge());
    EXPECT_EQ(consumption, 1);
    EXPECT_FALSE(view.showsEmptyState());

    // Without a way to the consumption there is no bridge.
    BatteryTabView noBridge(tab, [](BatteryPage) {});
    EXPECT_EQ(noBridge.bridge(), nullptr);
}

// Only now is set, with no biography and no sessions, so the tab has no rows to list.
TEST_F(BatteryPagesView, TabWithNothingShowsTheEmptyState) {
    BatteryTab tab;
    tab.now = utc(15, 20);
    BatteryTabView view(tab, [](BatteryPage) {}, [] {});
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_NE(view.findChild<DSEmptyState*>(), nullptr);
    EXPECT_TRUE(view.rows().empty());
}

TEST_F(BatteryPagesView, DetailPagesWithoutDataSayWhyUnderTheBackLink) {
    // section marks the pages that draw their section even without data. Every other page falls
    // back to an empty state whose labels must contain both caption and why.
    const struct {
        BatteryPage page;
        bool section;
        const char* caption; // upper-cased as shown
        const char* why;
    } cases[] = {
        {BatteryPage::capacity, false, "HOW IT AGES", "No capacity measured yet"},
        {BatteryPage::standing, false, "AGAINST MACHINES", "Nothing to compare yet"},
        {BatteryPage::life, true, nullptr, nullptr},
        {BatteryPage::resource, false, "RESOURCE", "how many charge cycles"},
        {BatteryPage::discharge, true, nullptr, nullptr},
        {BatteryPage::bands, false, "HOW LONG IT SAT FULL", "at each charge level"},
        {BatteryPage::temperature, false, "TEMPERATURE", "temperatures of its life"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        BatteryDetailPageView::Inputs in;
        in.page = c.page;
        in.now = utc(15, 20);
        int back = 0;
        // Only the third callback, the back action, is given here.
        BatteryDetailPageView view(in, {{}, {}, [&] { ++back; }});
        EXPECT_EQ(view.section() != nullptr, c.section);
        EXPECT_EQ(view.emptyState() != nullptr, !c.section) << "the page is never the back link alone";
        if (view.emptyState()) {
            QStringList shown;
            // Each label is wrapped at 480 and its lines joined by spaces, so a phrase broken
            // across lines still matches. Labels are joined with '|' for the failure message.
            for (auto* label : view.emptyState()->findChildren<DSLabel*>())
                shown << label->lines(480).join(' ');
            EXPECT_TRUE(shown.join('|').contains(c.caption)) << shown.join('|').toStdString();
            EXPECT_TRUE(shown.join('|').contains(c.why)) << shown.join('|').toStdString();
        }
        // Every page, with or without data, carries a back link that fires back exactly once.
        auto* link = view.findChild<DSBackLink*>();
        ASSERT_NE(link, nullptr);
        link->click();
        EXPECT_EQ(back, 1);
    }
}

TEST_F(BatteryPagesView, ChargeLimitLinkOnlyWhenTheBatteryAcceptsALimit) {
    for (const bool accepts : {false, true}) {
        BatteryDetailPageView::Inputs in;
        in.page = BatteryPage::bands;
        // Gives the bands page a histogram, so it draws its section and may offer the link.
        in.biography.chargeHistogram = ChargeHistogram{{10, 10, 10, 70}};
        in.canLimitCharge = accepts;
        int opened = 0;
        // The first callback is the charge-limit opener counted by opened.
        BatteryDetailPageView view(in, {[&] { ++opened; }, {}, {}});
        ASSERT_NE(view.section(), nullptr);
        DSInlineLink* link = nullptr;
        for (auto* l : view.findChildren<DSInlineLink*>()) {
            // The back link is itself a DSInlineLink, so it is skipped and any other inline link
            // counts as the charge-limit link.
            if (!qobject_cast<DSBackLink*>(l)) link = l;
        }
        EXPECT_EQ(link != nullptr, accepts);
        if (link) {
            link->click();
            EXPECT_EQ(opened, 1);
        }
    }
}

TEST_F(BatteryPagesView, DischargePageOpensOnTenDaysAndSwitchesToTheDay) {
    ManualClock clock(utc(15, 20));
    ChargeSeries series;
    // One measured stretch falling from 90 to 60 over two hours on the clock's day.
    series.segments = {{ChargeSeries::Kind::measured, {{utc(15, 10), 90}, {utc(15, 12), 60}}}};
    series.lowestPercent = 60;
    // Opens on the ten-day scope, drawn as bars.
    BatteryDischargePageView view({session(utc(12, 9), 3'600, 90, 40, 10)}, series, utc(15, 20), {}, clock);
    EXPECT_EQ(view.scope(), BatteryDischargePage::Scope::tenDays);
    EXPECT_NE(view.segment()->findChild<DSBarChartView*>(), nullptr);
    // A click on the first segment, "24 hours".
    auto* picker = view.picker();
    // Sizing the picker to its hint gives it a layout before its segment rects are read.
    picker->resize(picker->sizeHint());
    const QPointF centre = picker->segmentRects().at(0).center();
    // A press then a release at the first segment's centre, in local and global coordinates, act
    // as a full left click.
    QMouseEvent press(QEvent::MouseButtonPress, centre, picker->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, picker->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    QApplication::sendEvent(picker, &release);
    EXPECT_EQ(view.scope(), BatteryDischargePage::Scope::day);
    // The day scope replaces the bar chart with a line chart.
    EXPECT_NE(view.segment()->findChild<DSLineChartView*>(), nullptr);
    EXPECT_EQ(view.segment()->findChild<DSBarChartView*>(), nullptr);
    // The day's legend is the chart legend, with a sample per drawing.
    auto* legend = view.segment()->findChild<DSChartLegendView*>("day-legend");
    ASSERT_NE(legend, nullptr);
    // Two legend entries, one sample for each drawing in the day's chart.
    EXPECT_EQ(legend->legend(), BatteryDaySegment::legend());
    EXPECT_EQ(legend->entries().size(), 2u);
}
