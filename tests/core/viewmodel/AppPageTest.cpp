/*
 * Tests the pure functions AppPage uses to lay out an application's page: the power bar, the
 * promise line kind, chart bars and marks, the now block, composition, process rows, the promise
 * check and whether Quit is offered. It also tests AppHistoryGate, which decides whether a history
 * build may still reach the open page. The fixture pins locale and time zone so formatted numbers
 * and times are stable. history() builds points 600 s apart from kT.
 */
#include <gtest/gtest.h>

#include <limits>

#include "StatsTestSupport.h"
#include "core/viewmodel/AppHistoryGate.h"
#include "core/viewmodel/AppPage.h"

namespace vantorel {
namespace {

using stats_test::utc;
using Kind = AppPage::PromiseLineKind;

class AppPageTest : public ::testing::Test {
protected:
    // Pins en_US and Europe/Berlin for every fixture test; kT at 08:00 UTC is shown as 9:00 AM in
    // that zone.
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin")};
};

const Instant kT = utc("2025-03-12T08:00:00Z");

// Point ids step by 600 s from kT; a nullopt watt value stays absent.
AppHistory history(std::vector<std::optional<double>> watts) {
    AppHistory h;
    for (std::size_t i = 0; i < watts.size(); ++i)
        h.points.push_back({.id = kT.addingSeconds(600.0 * static_cast<double>(i)), .watts = watts[i]});
    return h;
}

TEST_F(AppPageTest, PowerBarClosesToShownHalves) {
    // Shown values round to halves: the total 9.74 shows as 9.5 and the app's 2.26 as 2.5. The
    // rest is shown as 9.5 − 2.5 = 7.0, so the legend adds up to the total, while the segments use
    // the raw 2.26 and 7.48 W.
    const auto bar = AppPage::powerBar("Editor", {2.26, 9.74, 5});
    EXPECT_EQ(bar.total, "9.5");
    EXPECT_EQ(bar.totalUnit, "W");
    ASSERT_EQ(bar.legend.size(), 2u);
    EXPECT_EQ(bar.legend[0].value, "2.5");
    EXPECT_EQ(bar.legend[0].templateText, "Editor %@");
    EXPECT_EQ(bar.legend[1].value, "7.0");
    ASSERT_EQ(bar.segments.size(), 2u);
    EXPECT_NEAR(bar.segments[0].fraction, 2.26 / 9.74, 1e-12) << "segments keep the raw watts";
    EXPECT_NEAR(bar.segments[1].fraction, 7.48 / 9.74, 1e-12);

    // When the app draws more than the machine (12 W against 10 W) the rest is 0, its segment
    // fraction is 0 and its label is "< 0.5". A machine total of 0 gives no segments.
    const auto over = AppPage::powerBar("Editor", {12, 10, 5});
    EXPECT_EQ(over.legend[1].value, "< 0.5") << "a rest of 0 W shows as below half a watt";
    EXPECT_EQ(over.segments[1].fraction, 0);
    EXPECT_TRUE(AppPage::powerBar("Editor", {1, 0, 5}).segments.empty());
}

TEST_F(AppPageTest, PromiseLineNeedsARunningTrustedApp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool running, trusted;
        std::optional<double> tte, stretch;
        Kind kind;
    };
    // A promise needs a running, trusted app, a time to empty of 100 and a stretch of 0.05; a time
    // of 40 or a stretch of 0.04 gives only a quiet line. Not running, not trusted, or no time to
    // empty hides the line; a missing stretch or a NaN time gives a quiet line.
    const Case cases[] = {
        {true, true, 100, 0.05, Kind::promise}, {true, true, 40, 0.05, Kind::quiet},
        {true, true, 100, 0.04, Kind::quiet},   {false, true, 100, 0.5, Kind::hidden},
        {true, false, 100, 0.5, Kind::hidden},  {true, true, std::nullopt, 0.5, Kind::hidden},
        {true, true, 100, std::nullopt, Kind::quiet}, {true, true, nan, 0.5, Kind::quiet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPage::promiseLineKind(c.running, c.trusted, c.tte, c.stretch), c.kind)
            << c.running << c.trusted << " " << c.tte.value_or(-1) << " " << c.stretch.value_or(-1);
}

TEST_F(AppPageTest, ChartAveragesPointsIntoAtMostTwelveBars) {
    struct Case {
        std::size_t points, bars;
    };
    // Points are grouped ceil(n/12) to a bar: 13 points make 7 bars of up to 2 points, 25 points
    // make 9 bars of up to 3, and 12 or fewer points give one bar each.
    for (const auto& c : {Case{12, 12}, Case{13, 7}, Case{25, 9}, Case{1, 1}}) {
        std::vector<std::optional<double>> watts(c.points, 2.0);
        EXPECT_EQ(AppPage::chartData(history(watts)).bars.size(), c.bars) << c.points << " points";
    }
    // 13 points: the last bar averages a single point.
    std::vector<std::optional<double>> watts(12, 2.0);
    watts.push_back(8.0);
    const auto data = AppPage::chartData(history(watts));
    EXPECT_EQ(data.ceilingWatts, 8);
    EXPECT_EQ(data.bars.back().apps, 1);
    EXPECT_EQ(data.bars.back().id, kT.addingSeconds(7200));
    EXPECT_NEAR(data.averageWatts, (6 * 2.0 + 8.0) / 7, 1e-12);
}

TEST_F(AppPageTest, ChartDropsAbsentPointsAndEmptyHistories) {
    // The absent point is skipped, leaving bars of 4 and 2 W with average 3. Histories that are
    // all zero, empty or infinite give no bars.
    const auto data = AppPage::chartData(history({4.0, std::nullopt, 2.0}));
    ASSERT_EQ(data.bars.size(), 2u);
    EXPECT_EQ(data.averageWatts, 3);
    EXPECT_TRUE(AppPage::chartData(history({0.0, 0.0})).bars.empty());
    EXPECT_TRUE(AppPage::chartData(AppHistory::empty()).bars.empty());
    EXPECT_TRUE(AppPage::chartData(history({std::numeric_limits<double>::infinity()})).bars.empty());
}

TEST_F(AppPageTest, PeakMarksTheNearestBarTheEarlierOnATie) {
    const auto h = history({1.0, 2.0, 3.0});
    // A date snaps to the nearest point id, and exactly halfway (300 s) goes to the earlier one.
    // With no points the date comes back unchanged.
    EXPECT_EQ(AppPage::bucket(h, kT.addingSeconds(300)), kT) << "halfway";
    EXPECT_EQ(AppPage::bucket(h, kT.addingSeconds(301)), kT.addingSeconds(600));
    EXPECT_EQ(AppPage::bucket(AppHistory::empty(), kT.addingSeconds(17)), kT.addingSeconds(17));

    auto peaked = h;
    // Without a peak date the title has no time part.
    EXPECT_EQ(AppPage::peakTitle(peaked), "Power over time");
    peaked.peakDate = kT;
    EXPECT_EQ(AppPage::peakTitle(peaked), "Power over time \u00B7 peak at 9:00\u202FAM");
}

TEST_F(AppPageTest, NowBlockChoosesReadingOrNote) {
    // Group "a" runs at 3 W over a 5-minute horizon; the adapter reading has the machine at 20 W
    // over 120 s and "a" at 4 W.
    ConsumptionViewModel consumption;
    consumption.horizonMinutes = 5;
    ConsumptionViewModel::Group running;
    running.id = "a";
    running.isRunning = true;
    running.watts = 3;
    consumption.kind = ConsumptionViewModel::Kind::makeGrouped({running});
    ACPowerBreakdown ac;
    ac.machineWatts = 20;
    ac.measuredSeconds = 120;
    ac.rows = {{.id = "a", .watts = 4}};
    const auto onAC = HeaderViewModel::onAC({});
    const auto battery = HeaderViewModel::onBattery({});

    auto note = [](const AppPage::NowSource& s) { return std::get<std::string>(s); };
    // On the adapter with no reading yet, a note is shown instead of numbers.
    EXPECT_EQ(note(AppPage::nowSource("a", onAC, std::nullopt, running, consumption)),
              "No reading from the adapter yet: the meters refresh about once a minute.");
    // On the adapter the reading is the app's 4 W, the machine's 20 W and 120 s as 2 minutes.
    EXPECT_EQ(std::get<AppPage::Reading>(AppPage::nowSource("a", onAC, ac, running, consumption)),
              (AppPage::Reading{4, 20, 2}));
    EXPECT_NE(note(AppPage::nowSource("b", onAC, ac, std::nullopt, consumption)).find("not in the last reading"),
              std::string::npos);
    // A group missing from the data gets a note that depends on the power source: on the adapter
    // it is "not in the last reading", on battery "last few minutes".
    EXPECT_NE(note(AppPage::nowSource("b", battery, ac, std::nullopt, consumption)).find("last few minutes"),
              std::string::npos);
    auto closed = running;
    closed.isRunning = false;
    EXPECT_EQ(note(AppPage::nowSource("a", battery, ac, closed, consumption)),
              "The app is closed. Below is what it spent while it ran.");
    auto idle = running;
    idle.watts = 0;
    // An idle group at 0 W with no battery takes the same path as on battery and gets the "nothing
    // to quit" note.
    EXPECT_NE(note(AppPage::nowSource("a", HeaderViewModel::noBattery(), ac, idle, consumption)).find("nothing to quit"),
              std::string::npos)
        << "no battery counts as not on the adapter";
    // On battery the reading comes from the consumption model: the group's 3 W, 3 again, and the
    // 5-minute horizon.
    EXPECT_EQ(std::get<AppPage::Reading>(AppPage::nowSource("a", battery, ac, running, consumption)),
              (AppPage::Reading{3, 3, 5}));
}

TEST_F(AppPageTest, CompositionFromLiveElseFromHistory) {
    ConsumptionViewModel::Process live{.id = "p", .name = "p", .consumedFraction = 1};
    const std::vector<AppHistoryProcess> recorded = {{.name = "Helper", .appEnergyPct = 40}};
    // Live processes win. Without them the recorded rows are used, 40 % becoming a fraction of
    // 0.4, and an empty composition is still marked historical.
    EXPECT_FALSE(AppPage::composition({live}, recorded).isHistorical);
    const auto fromHistory = AppPage::composition({}, recorded);
    EXPECT_TRUE(fromHistory.isHistorical);
    ASSERT_EQ(fromHistory.processes.size(), 1u);
    EXPECT_NEAR(fromHistory.processes[0].consumedFraction, 0.4, 1e-12);
    EXPECT_TRUE(AppPage::composition({}, {}).isHistorical);
}

TEST_F(AppPageTest, ProcessRowsShareTheAppsEnergy) {
    const std::vector<ConsumptionViewModel::Process> processes = {
        {.id = "b", .name = "b", .consumedFraction = 0.00002, .pid = 0},
        {.id = "a", .name = "a", .consumedFraction = 0.00003, .pid = 42, .path = "/usr/bin/a"}};
    // The fractions sum to 0.00005, below 0.0001, so they are divided by 0.0001 and the shares
    // total 0.5. The larger fraction, "a", comes first. PID 0 gives no subtitle, and help falls
    // back to the name when there is no path.
    const auto rows = AppPage::processRows(processes);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "a");
    EXPECT_NEAR(rows[0].share + rows[1].share, 0.5, 1e-9) << "a sum below 0.0001 is divided by 0.0001";
    EXPECT_EQ(rows[0].subtitle, "PID 42");
    EXPECT_EQ(rows[0].help, "/usr/bin/a");
    EXPECT_FALSE(rows[1].subtitle);
    EXPECT_EQ(rows[1].help, "b");
}

TEST_F(AppPageTest, PromiseCheckComparesPromisedAndGot) {
    // A low and high promise replace the single value with a range. No check is shown when nothing
    // was gained or nothing was promised.
    QuitReceipt r{.appName = "A", .minutesGained = 12, .promisedMinutes = 10};
    EXPECT_EQ(AppPage::promiseCheck(r), "promised 10 min, got 12 min");
    r.promisedMinutesLow = 8;
    r.promisedMinutesHigh = 14;
    EXPECT_EQ(AppPage::promiseCheck(r), "promised 8\u201314 min, got 12 min");
    r.minutesGained = 0;
    EXPECT_FALSE(AppPage::promiseCheck(r));
    r.minutesGained = 5;
    r.promisedMinutes = 0;
    EXPECT_FALSE(AppPage::promiseCheck(r));
}

TEST_F(AppPageTest, QuitOnlyForRunningOrdinaryApps) {
    ConsumptionViewModel::Group g;
    g.id = "a";
    g.isRunning = true;
    // Quit is offered only for a running group that is not hardware; every case here passes
    // nullopt as the second argument.
    EXPECT_TRUE(AppPage::canQuit(g, std::nullopt));
    EXPECT_FALSE(AppPage::canQuit(std::nullopt, std::nullopt));
    auto hw = g;
    hw.isHardware = true;
    EXPECT_FALSE(AppPage::canQuit(hw, std::nullopt));
    auto stopped = g;
    stopped.isRunning = false;
    EXPECT_FALSE(AppPage::canQuit(stopped, std::nullopt));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Each request returns a ticket. A ticket is admitted only if it is the newest request for the
// current key, and only once. Closing rejects any pending ticket, and the next request opens the
// gate again. Visiting another key in between makes an earlier ticket stale even for the same key.
TEST(AppHistoryGate, DropsHistoryTheOpenPageNoLongerWants) {
    AppHistoryGate gate;
    const auto first = gate.request("editor");
    const auto second = gate.request("editor");
    EXPECT_TRUE(gate.admit(second));
    EXPECT_FALSE(gate.admit(first)) << "an older build after a newer one";

    const auto stale = gate.request("editor");
    const auto other = gate.request("mail");
    EXPECT_FALSE(gate.admit(stale)) << "the user moved to another application";
    EXPECT_TRUE(gate.admit(other));
    EXPECT_FALSE(gate.admit(other)) << "delivered once";

    const auto late = gate.request("mail");
    gate.close();
    EXPECT_FALSE(gate.admit(late)) << "no callback reaches a closed page";
    const auto reopened = gate.request("mail");
    EXPECT_TRUE(gate.admit(reopened));

    // Away and back before the first visit's build answers: that answer is stale.
    const auto firstVisit = gate.request("editor");
    gate.request("mail");
    const auto secondVisit = gate.request("editor");
    EXPECT_FALSE(gate.admit(firstVisit)) << "asked before the user went to another application";
    EXPECT_TRUE(gate.admit(secondVisit));
}

// Bars of 1, 2 and 4 W give a ceiling of 4. The average mark sits at avgWatts divided by the
// ceiling, capped at 1. An average of 0 falls back to the bars' mean, 7/3 ≈ 2.33, shown as "2.3"
// at 0.583. A peak at kT+900 lies halfway between kT+600 and kT+1200 and marks the earlier bar.
TEST_F(AppPageTest, DrawnChartMarksThePeakAndTheRightAverage) {
    struct Case {
        const char* what;
        double historyAverage;
        std::optional<double> position;
        std::string value;
    };
    // Bars of 1, 2 and 4 W: ceiling 4, mean 7/3.
    const Case cases[] = {
        {"the history's own average", 3, 0.75, "3.0"},
        {"0: the bars' mean", 0, (7.0 / 3) / 4, "2.3"},
        {"above the ceiling is clamped", 9, 1.0, "9.0"},
    };
    for (const auto& c : cases) {
        auto h = history({1.0, 2.0, 4.0});
        h.avgWatts = c.historyAverage;
        h.peakDate = kT.addingSeconds(900); // halfway between the 2nd and 3rd bar
        const auto chart = AppPage::chart(h);
        ASSERT_TRUE(chart) << c.what;
        ASSERT_TRUE(chart->average) << c.what;
        EXPECT_NEAR(*chart->average, *c.position, 1e-12) << c.what;
        EXPECT_EQ(chart->averageValue->number, c.value) << c.what;
        EXPECT_EQ(chart->ceilingValue->number, "4.0") << c.what;
        EXPECT_EQ(chart->peak, kT.addingSeconds(600)) << "halfway marks the earlier bar";
        EXPECT_EQ(chart->height, 64);
        EXPECT_FALSE(chart->showsLegend);
        EXPECT_FALSE(chart->selection);
    }
    // No chart for an empty history or one that is all 0 W; a history without a peak date gives a
    // chart with no peak mark.
    EXPECT_FALSE(AppPage::chart(AppHistory::empty())) << "the empty text instead";
    EXPECT_FALSE(AppPage::chart(history({0.0, 0.0}))) << "all at 0 W";
    EXPECT_FALSE(AppPage::chart(history({2.0}))->peak) << "no peak date, no mark";
}

} // namespace
} // namespace vantorel
