/*
 * Checks the discharge page and its two scopes. The ten-day segment turns sessions into one bar
 * per day sized by how deep the charge went, and marks days that go clearly deeper than usual. The
 * 24-hour segment turns a charge series into a line chart with six-hourly ticks, a start label and
 * a legend. Helpers here build evenly spaced evening sessions and pull tick titles out of a chart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BatteryPagesFixtures.h"
#include "core/design/DSChart.h"
#include "core/design/DSColor.h"
#include "core/viewmodel/BatteryDaySegment.h"
#include "core/viewmodel/BatteryDischargePage.h"
#include "core/viewmodel/BatteryTenDaysSegment.h"

using namespace vantorel;
using namespace vantorel::battery_test;

namespace {

// Every ten-day window in these tests ends at this instant, 15 June 2025 at 20:00 UTC.
const Instant kNow = utc(2025, 6, 15, 20, 0);

// One evening session a day on the days before kNow, each going down to its low.
std::vector<SessionSummary> daysDownTo(const std::vector<double>& lows) {
    std::vector<SessionSummary> out;
    for (std::size_t i = 0; i < lows.size(); ++i) {
        const auto start = utc(2025, 6, static_cast<int>(15 - lows.size() + i), 21, 0);
        out.push_back(session(start, 3'600, std::max(95.0, lows[i]), lows[i]));
    }
    return out;
}

std::vector<std::string> tickTitles(const std::vector<DSLineChart::Tick>& ticks) {
    std::vector<std::string> out;
    for (const auto& t : ticks) out.push_back(t.title);
    return out;
}

} // namespace

// Each scope must survive the round trip through its raw value, and an unknown raw value yields
// nullopt.
TEST(BatteryDischargePage, ScopesInPickerOrderOpeningOnTenDays) {
    ASSERT_EQ(BatteryDischargePage::scopes.size(), 2u);
    EXPECT_EQ(BatteryDischargePage::scopes[0], BatteryDischargePage::Scope::day);
    EXPECT_EQ(BatteryDischargePage::initialScope, BatteryDischargePage::Scope::tenDays);
    EXPECT_EQ(BatteryDischargePage::title(BatteryDischargePage::Scope::day), "24 hours");
    EXPECT_EQ(BatteryDischargePage::title(BatteryDischargePage::Scope::tenDays), "10 days");
    for (const auto s : BatteryDischargePage::scopes) {
        EXPECT_EQ(BatteryDischargePage::scope(BatteryDischargePage::rawValue(s)), s);
    }
    EXPECT_EQ(BatteryDischargePage::scope("week"), std::nullopt);
}

TEST(BatteryDischargePage, RowValueCountsSessionsFromExactlyTenDaysBack) {
    // 864'000 seconds is exactly ten days, the inclusive start of the window.
    const Instant edge = kNow.addingSeconds(-864'000);
    const struct {
        const char* what;
        std::vector<SessionSummary> sessions;
        std::optional<std::string> row;
    } cases[] = {
        {"a start exactly ten days back counts", {session(edge, 3'600, 90, 40)}, "usually down to 40%"},
        {"a second earlier does not", {session(edge.addingSeconds(-1), 3'600, 90, 40)}, std::nullopt},
        {"the usual 23.7 is rounded down", {session(utc(2025, 6, 13), 3'600, 90, 23.7)}, "usually down to 23%"},
        {"no charge known", {session(utc(2025, 6, 13), 3'600, 0, 0)}, std::nullopt},
        {"no sessions", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((BatteryDischargePage{c.sessions, kNow}.rowValue(kUTC)), c.row) << c.what;
    }
}

// The usual low is the mean: 171/5 = 34.2. The margin is the population standard deviation,
// √(740.8/5) ≈ 12.17. Only a day below 34.2 − 12.17 ≈ 22.03 is marked, and here that is the 10 on
// 14 June. The headline rounds the usual low down to 34.
TEST(BatteryTenDaysSegment, MarksOnlyDaysClearlyDeeperThanUsual) {
    ScopedLocale pin(kUTC);
    const BatteryTenDaysSegment s(daysDownTo({40, 42, 38, 41, 10}), kNow, kUTC);
    ASSERT_EQ(s.days().size(), 5u);
    EXPECT_NEAR(s.usual(), 34.2, 1e-9);
    EXPECT_NEAR(s.margin(), 12.17, 0.005);
    const auto bars = s.bars();
    ASSERT_EQ(bars.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(bars[i].tone, std::nullopt) << i;
    EXPECT_EQ(bars[4].tone, DSColor::attention);
    ASSERT_TRUE(s.deepest());
    EXPECT_EQ(s.deepest()->lowestPercent, 10);
    EXPECT_EQ(s.headline(), "You usually stop at 34%, but on Jun 14 it went to 10%");
    EXPECT_EQ(s.axisLabels(), (std::vector<std::string>{"Jun 10", "Jun 14"}));
    EXPECT_EQ((BatteryDischargePage{daysDownTo({40, 42, 38, 41, 10}), kNow}.rowValue(kUTC)), "usually down to 34%");
}

// Margin is max(10, spread). Nine 45s and one 29 give a mean of 43.4 and a spread of 4.8, so the
// cut is 33.4. Seven days of 60s and two 10s give a mean of 45.71 and a spread of 22.59, so both
// 10s are marked. When deep days tie, the headline names the earlier one. A single day has spread
// 0, so nothing is marked.
TEST(BatteryTenDaysSegment, MarginNeverBelowTenPoints) {
    const struct {
        const char* what;
        std::vector<double> lows;
        std::vector<bool> marked;
        std::string headline;
    } cases[] = {
        {"spread 4.08: margin 10, nothing below 30", {40, 45, 35}, {false, false, false},
         "You usually run the battery down to 40%"},
        {"nine at 45 and one at 29: margin 10, mark below 33.4", {45, 45, 45, 45, 45, 45, 45, 45, 45, 29},
         {false, false, false, false, false, false, false, false, false, true},
         "You usually stop at 43%, but on Jun 14 it went to 29%"},
        {"one day: nothing marked", {5}, {false}, "You usually run the battery down to 5%"},
        {"a tie names the earlier day", {60, 10, 60, 60, 10, 60, 60}, {false, true, false, false, true, false, false},
         "You usually stop at 45%, but on Jun 9 it went to 10%"},
    };
    for (const auto& c : cases) {
        const BatteryTenDaysSegment s(daysDownTo(c.lows), kNow, kUTC);
        std::vector<bool> marked;
        for (const auto& d : s.days()) marked.push_back(s.isDeeperThanUsual(d));
        EXPECT_EQ(marked, c.marked) << c.what;
        EXPECT_EQ(s.headline(), c.headline) << c.what;
    }
}

// Bar height is 1 − low/100, so a low of 1 gives 0.99. A session with no known charge forms no day
// but still counts in the session total.
TEST(BatteryTenDaysSegment, BarsAndSessionCount) {
    auto sessions = daysDownTo({1, 100});
    sessions.push_back(session(utc(2025, 6, 14, 22, 0), 600, 0, 0)); // no charge: no day, still counted
    const BatteryTenDaysSegment s(sessions, kNow, kUTC);
    const auto bars = s.bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_DOUBLE_EQ(bars[0].apps, 0.99);
    EXPECT_DOUBLE_EQ(bars[1].apps, 0.0);
    EXPECT_EQ(s.sessionsValue(), "3 over ten days");
    EXPECT_EQ(s.chart().height, 72);
    EXPECT_EQ(s.chart().maxColumnWidth, 26);

    // 900'000 seconds back lies outside the ten-day window, so the segment holds no days.
    const BatteryTenDaysSegment empty({session(kNow.addingSeconds(-900'000), 3'600, 90, 40)}, kNow, kUTC);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bars().empty());
    EXPECT_TRUE(empty.axisLabels().empty());
    EXPECT_EQ(empty.sessionsValue(), "0 over ten days");
}

// Sessions are ordered by start. a and b share a start and keep their input order.
TEST(BatteryTenDaysSegment, ScopedSortIsStable) {
    auto a = session(utc(2025, 6, 12), 3'600, 90, 50);
    auto b = session(utc(2025, 6, 12), 3'600, 90, 60);
    auto c = session(utc(2025, 6, 10), 3'600, 90, 70);
    a.id = "a";
    b.id = "b";
    c.id = "c";
    const auto scoped = BatteryTenDaysSegment::scoped({a, b, c}, kNow);
    ASSERT_EQ(scoped.size(), 3u);
    EXPECT_EQ(scoped[0].id, "c");
    EXPECT_EQ(scoped[1].id, "a");
    EXPECT_EQ(scoped[2].id, "b");
}

// Ticks fall on local 0:00, 6:00, 12:00 and 18:00 within the 24-hour range. A tick 1.5 h before
// the end is dropped, while one 2 h 20 min before it is kept. A tick exactly at the range start is
// left out.
TEST(BatteryDaySegment, TicksEverySixHoursOnTheQuarterDay) {
    const struct {
        const char* what;
        Instant now;
        std::vector<std::string> ticks;
    } cases[] = {
        {"14:20: 12:00 stays, 2 h 20 min before the end", utc(2025, 6, 15, 14, 20),
         {"6:00 PM", "12:00 AM", "6:00 AM", "12:00 PM"}},
        {"13:30: 12:00 is dropped, 1.5 h before the end", utc(2025, 6, 15, 13, 30),
         {"6:00 PM", "12:00 AM", "6:00 AM"}},
        {"on the hour: the next whole hour, not the start", utc(2025, 6, 15, 18, 0), {"12:00 AM", "6:00 AM", "12:00 PM"}},
    };
    for (const auto& c : cases) {
        const BatteryDaySegment::Range range{c.now.addingSeconds(-86'400), c.now};
        auto titles = tickTitles(BatteryDaySegment::ticks(range, kUTC));
        for (auto& t : titles) {
            // ICU writes a narrow no-break space before AM/PM.
            if (const auto at = t.find("\u202f"); at != std::string::npos) t.replace(at, 3, " ");
        }
        EXPECT_EQ(titles, c.ticks) << c.what;
    }
    const auto de = BatteryDaySegment::ticks({utc(2025, 6, 14, 14, 20), utc(2025, 6, 15, 14, 20)},
                                             LocaleContext{"de_DE", "UTC"});
    EXPECT_EQ(tickTitles(de), (std::vector<std::string>{"18:00", "00:00", "06:00", "12:00"}));
    ASSERT_EQ(de.size(), 4u);
    EXPECT_EQ(de[0].at, utc(2025, 6, 14, 18, 0));
}

// The start time is prefixed with the word "Yesterday" when it falls on the day before the given
// today. When it falls earlier, it gets a full date. On the same day, only the time is shown.
TEST(BatteryDaySegment, StartLabelNamesAnEarlierDay) {
    ScopedLocale pin(kUTC);
    const LocaleContext de{"de_DE", "UTC"};
    const Instant now = utc(2025, 6, 15, 14, 20);
    const BatteryDaySegment::Range range{now.addingSeconds(-86'400), now};
    EXPECT_EQ(BatteryDaySegment::startLabel(range, now, de), "Yesterday 14:20");
    // The system's today decides "yesterday", not the segment's now.
    EXPECT_EQ(BatteryDaySegment::startLabel(range, utc(2025, 6, 20), de), "14. Juni 14:20");
    const BatteryDaySegment::Range sameDay{utc(2025, 6, 15, 0, 5), utc(2025, 6, 15, 23, 0)};
    EXPECT_EQ(BatteryDaySegment::startLabel(sameDay, now, de), "00:05");
}

// Measured segments become lines, mains segments shaded areas, and unmeasured ones blanks. 7'500
// seconds reads as 2 hr, 5 min, and the lowest point of 37.9 is rounded down to 37. Of the three
// grid lines, only the top and bottom ones carry a title.
TEST(BatteryDaySegment, SeriesBecomesTheChart) {
    const Instant now = utc(2025, 6, 15, 14, 20);
    EXPECT_TRUE((BatteryDaySegment{std::nullopt, now}.isEmpty()));
    EXPECT_TRUE((BatteryDaySegment{ChargeSeries{}, now}.isEmpty()));
    EXPECT_EQ((BatteryDaySegment{ChargeSeries{}, now}.chart(kUTC)), std::nullopt);

    ChargeSeries series;
    const auto p = [&](double hoursBack, double percent) {
        return ChargeSeries::Point{now.addingSeconds(-hoursBack * 3'600), percent};
    };
    series.segments = {{ChargeSeries::Kind::measured, {p(20, 90), p(18, 60)}},
                       {ChargeSeries::Kind::mains, {p(18, 60), p(16, 100)}},
                       {ChargeSeries::Kind::unmeasured, {p(16, 100), p(10, 95)}}};
    series.measuredSeconds = 7'500;
    series.lowestPercent = 37.9;
    const BatteryDaySegment s{series, now};
    EXPECT_EQ(s.headline(), "Charge went down to 37% over the day");
    EXPECT_EQ(s.denominator(kUTC),
              "Measured 2 hr, 5 min out of the last 24 hours — the rest of the time the computer was plugged in, "
              "asleep or off");
    const auto chart = s.chart(kUTC);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->segments.size(), 3u);
    EXPECT_EQ(chart->segments[0].kind, DSLineChart::SegmentKind::line);
    EXPECT_EQ(chart->segments[1].kind, DSLineChart::SegmentKind::shaded);
    EXPECT_EQ(chart->segments[2].kind, DSLineChart::SegmentKind::blank);
    EXPECT_EQ(chart->segments[1].points[1], (DSLineChart::Point{p(16, 100).at, 100}));
    EXPECT_EQ(chart->rangeStart, now.addingSeconds(-86'400));
    EXPECT_EQ(chart->rangeEnd, now);
    EXPECT_EQ(chart->valueHigh, 100);
    ASSERT_EQ(chart->grid.size(), 3u);
    EXPECT_EQ(chart->grid[0].title, "100%");
    EXPECT_EQ(chart->grid[1].title, "");
    EXPECT_EQ(chart->grid[2].title, "0%");
    EXPECT_EQ(chart->ticks.size(), 4u);

    // A series without a lowest point keeps the headline's place empty.
    series.lowestPercent.reset();
    // Without a lowest point, the number is left out of the text, which leaves a double space.
    EXPECT_EQ((BatteryDaySegment{series, now}.headline()), "Charge went down to  over the day");
}

TEST(BatteryDaySegment, LegendNamesTheChartsTwoDrawings) {
    const auto legend = BatteryDaySegment::legend();
    ASSERT_EQ(legend.items.size(), 2u);
    EXPECT_EQ(legend.items[0].title, "plugged in");
    EXPECT_EQ(legend.items[0].sample, (DSChartLegend::Sample{DSChartLegend::SampleKind::area, DSColor::dataSecondary}));
    EXPECT_EQ(legend.items[1].title, "on battery");
    EXPECT_EQ(legend.items[1].sample, (DSChartLegend::Sample{DSChartLegend::SampleKind::line, DSChart::line}));
}
