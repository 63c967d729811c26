/*
 * Tests the view-model helpers behind the session, night and application-period pages: which tiles
 * appear for a given charge story, notes on coverage and charge, profile charts, header labels,
 * composition rows, night segments and causes, and appearance lists. The fixture pins an English
 * locale in the Berlin zone and a fixed now, so formatted times and relative day labels are
 * repeatable. The helpers tileSession, captions and night keep each case to one line.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/viewmodel/AppPeriodPage.h"
#include "core/viewmodel/NightPage.h"
#include "core/viewmodel/SessionPage.h"
#include "core/viewmodel/SessionTiles.h"

namespace vantorel {
namespace {

using stats_test::utc;

class StatsPagesTest : public ::testing::Test {
protected:
    // Held for each test's lifetime, so every label below is formatted in the Berlin zone (UTC+1
    // in March).
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin", "en_GB")};
    const Instant now = utc("2025-03-12T12:00:00Z");
};

// The session starts at 06:00Z and lasts wallMinutes, with only measuredMinutes of it counted for
// averages.
SessionSummary tileSession(double start, double end, double energyWh, double measuredMinutes, double wallMinutes) {
    const Instant t = utc("2025-03-12T06:00:00Z");
    auto s = stats_test::session("t", t, t.addingSeconds(wallMinutes * 60), measuredMinutes * 60);
    s.startChargePercent = start;
    s.endChargePercent = end;
    s.energyWh = energyWh;
    return s;
}

std::vector<std::string> captions(const std::vector<TileContent>& tiles) {
    std::vector<std::string> out;
    for (const auto& t : tiles) out.push_back(t.caption);
    return out;
}

// A fall from 84% to 61% gives "23%", and 10 Wh over 60 measured minutes gives 10.0 W. A rise
// gives a dash and no Rate tile. An end charge of 0 is treated as unknown, so the tile shows a
// dash with no detail.
TEST_F(StatsPagesTest, SessionTilesAnswerWhatTheDataAllows) {
    const auto fell = SessionTiles::answers(tileSession(84, 61, 10, 60, 60));
    EXPECT_EQ(captions(fell), (std::vector<std::string>{"Charge spent", "Average power", "Rate"}));
    EXPECT_EQ(fell[0].value, "23%");
    EXPECT_EQ(fell[0].detail, "84% \u2192 61%");
    EXPECT_EQ(fell[1].value, "10.0");

    const auto rose = SessionTiles::answers(tileSession(40, 55, 10, 60, 60));
    EXPECT_EQ(rose[0].value, "\u2014");
    EXPECT_EQ(rose[0].detail, "40% \u2192 55%");
    EXPECT_EQ(captions(rose), (std::vector<std::string>{"Charge spent", "Average power"}));

    const auto noEnd = SessionTiles::answers(tileSession(40, 0, 10, 60, 60));
    EXPECT_EQ(noEnd[0].value, "\u2014");
    EXPECT_FALSE(noEnd[0].detail);

    // 70 Wh in one hour is 70 W; the Average power tile is dropped and the other tiles keep their
    // order.
    EXPECT_EQ(captions(SessionTiles::answers(tileSession(84, 61, 70, 60, 60))),
              (std::vector<std::string>{"Charge spent", "Rate"}))
        << "70 W is not trustworthy; order kept";
}

// Each case gives energy (Wh), measured minutes and wall minutes. Only 150 of 151.5 minutes gives
// a note, a 1.5-minute gap. A 0.5-minute gap gives none, and so does the 70 W case with 30 minutes
// missing. The case measuring 100 of 240 minutes and the case with no measured time give none
// either.
TEST_F(StatsPagesTest, CoverageNoteOnlyForAMinuteOrMoreMissing) {
    struct Case {
        double energy, measured, wall;
        bool note;
    };
    const Case cases[] = {{50, 60, 60, false},  {70, 60, 90, false},   {10, 100, 240, false},
                          {10, 150, 151.5, true}, {10, 150, 150.5, false}, {10, 0, 60, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SessionTiles::coverageNote(tileSession(80, 70, c.energy, c.measured, c.wall)).has_value(), c.note)
            << c.measured << " of " << c.wall;
    // 150 measured minutes reads "2 hr, 30 min", and the 151.5 wall minutes read "2 hr, 32 min".
    EXPECT_EQ(SessionTiles::coverageNote(tileSession(80, 70, 10, 150, 151.5)),
              "The average is counted over 2 hr, 30 min of 2 hr, 32 min \u2014 the rest was sleep, or samples we "
              "couldn't use");
}

// The four profile steps split the 60-minute session into 900-second columns. Heights are
// fractions of the 8.4 W peak: 4.2 gives 0.5 and 8.4 gives 1. Zero steps keep their place.
TEST_F(StatsPagesTest, SessionPageProfileKeepsHolesAsEmptyColumns) {
    auto s = tileSession(80, 70, 6.3, 60, 60);
    s.powerProfile = {0, 4.2, 0, 8.4};
    const auto bars = SessionPage::profileBars(s);
    // Every step keeps its column, so the columns stay evenly spaced in time.
    ASSERT_EQ(bars.size(), 4u);
    const double apps[] = {0, 0.5, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i].id, s.startedAt.addingSeconds(900.0 * static_cast<double>(i)));
        EXPECT_NEAR(bars[i].apps, apps[i], 1e-12);
        EXPECT_EQ(bars[i].baseline, 0);
    }
    // The average is 6.3 Wh over one hour, 6.3 W, placed at 6.3 / 8.4 of the peak.
    EXPECT_NEAR(*SessionPage::averageFraction(s), 6.3 / 8.4, 1e-12);
    // An all-zero profile gives no bars, and then no average and no chart either.
    s.powerProfile = {0, 0};
    EXPECT_TRUE(SessionPage::profileBars(s).empty());
    EXPECT_FALSE(SessionPage::averageFraction(s));
    EXPECT_FALSE(SessionPage::chart(s)) << "no bars, no chart block";
}

// The session chart has fixed sizes, no legend, selection or peak marker, and carries its average
// and ceiling as formatted watt values (6.3 W and 8.4 W).
TEST_F(StatsPagesTest, SessionPageChartMarksAverageAndPeak) {
    auto s = tileSession(80, 70, 6.3, 60, 60);
    s.powerProfile = {0, 4.2, 0, 8.4};
    const auto chart = SessionPage::chart(s);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->bars, SessionPage::profileBars(s));
    EXPECT_EQ(chart->height, 64);
    EXPECT_FALSE(chart->showsLegend);
    EXPECT_TRUE(chart->hasAxisFormatter);
    EXPECT_TRUE(chart->axisLabels.empty());
    EXPECT_FALSE(chart->selection);
    EXPECT_FALSE(chart->peak);
    EXPECT_EQ(chart->maxColumnWidth, 48);
    EXPECT_EQ(chart->averageValue, (DSChartValue{"6.3", "W"}));
    EXPECT_EQ(chart->ceilingValue, (DSChartValue{"8.4", "W"}));
}

// now is 13:00 in Berlin. A live session gets "Now", a finished session from today gets its date,
// and one from the day before gets "Yesterday".
TEST_F(StatsPagesTest, SessionPageHeader) {
    const auto today = stats_test::session("a", utc("2025-03-12T08:00:00Z"), utc("2025-03-12T09:00:00Z"));
    const auto yesterday = stats_test::session("b", utc("2025-03-11T08:00:00Z"), utc("2025-03-11T09:00:00Z"));
    EXPECT_EQ(SessionPage::dayLabel(today, true, now), "Now");
    EXPECT_EQ(SessionPage::dayLabel(today, false, now), "12 March") << "no label for today";
    EXPECT_EQ(SessionPage::dayLabel(yesterday, false, now), "Yesterday");
    EXPECT_EQ(SessionPage::timeLine(today, false, now), "09:00\u201310:00 \u00B7 1 hr");
    // A live session counts from its start to now rather than to its end: 09:00 to 13:00 local is
    // 4 hr.
    EXPECT_EQ(SessionPage::timeLine(today, true, now), "since 09:00 \u00B7 4 hr");
}

// One row comes from each top app and one from each known baseline part. The "hardware" part is
// titled "Backlight and services", and the unknown "mystery" part is dropped.
TEST_F(StatsPagesTest, SessionCompositionLeaderAndCosts) {
    auto s = tileSession(80, 70, 10, 60, 60);
    s.topApps = {{.name = "Editor", .share = 0.62}, {.name = "Mail", .share = 0.1}};
    s.baselineShare = 0.28;
    s.baselineParts = {{"hardware", 0.2}, {"mystery", 0.08}};
    auto rows = SessionPage::composition(s);
    ASSERT_EQ(rows.size(), 3u) << "an unknown part is left out";
    EXPECT_EQ(rows[0].role, DSValueRole::answer);
    EXPECT_EQ(rows[1].role, DSValueRole::context);
    EXPECT_EQ(rows[2].role, DSValueRole::context);
    EXPECT_EQ(rows[2].title, "Backlight and services");
    // 0.62 of the 60-minute session is 37.2 minutes, shown as 37.
    EXPECT_EQ(rows[0].cost, "cost 37 min");

    // With a leader at 0.62 only the leader is an answer and the rest are context; at 0.5 every
    // row is an answer.
    s.topApps[0].share = 0.5;
    for (const auto& row : SessionPage::composition(s)) EXPECT_EQ(row.role, DSValueRole::answer);

    // With no parts listed but a baseline share, one catch-all "Screen and system" row stands for
    // the baseline.
    s.baselineParts.clear();
    s.baselineShare = 0.3;
    const auto baseline = SessionPage::baselineRows(s);
    ASSERT_EQ(baseline.size(), 1u);
    EXPECT_EQ(baseline[0].title, "Screen and system");

    s.energyWh = 70; // above 60 W: no costs
    for (const auto& row : SessionPage::composition(s)) EXPECT_FALSE(row.cost);
    // Without top apps the composition is empty, even though baseline figures remain.
    s.topApps.clear();
    EXPECT_TRUE(SessionPage::composition(s).empty());
}

SessionGap night(double start, double end, const char* from, const char* to) {
    SessionGap g;
    g.startedAt = utc(from);
    g.endedAt = utc(to);
    g.startChargePercent = start;
    g.endChargePercent = end;
    return g;
}

// A gap crossing local midnight is titled with both dates, and one within a single date uses "on".
// Each case sets the charge at start and end over the same eight hours with three wake-ups.
TEST_F(StatsPagesTest, NightTitleAndTilesFollowTheChargeStory) {
    NightSummary summary;
    summary.wakeCount = 3;
    summary.awakeSeconds = 90;
    summary.sleptSeconds = 25200;
    summary.spanSeconds = 27000;
    const auto overnight = night(80, 80, "2025-03-11T22:10:00Z", "2025-03-12T06:20:00Z");
    EXPECT_EQ(NightPage::title(overnight), "Sleep from 11 March to 12 March");
    EXPECT_EQ(NightPage::title(night(80, 80, "2025-03-12T12:00:00Z", "2025-03-12T14:30:00Z")),
              "Sleep on 12 March");

    struct Case {
        const char* what;
        SessionGap gap;
        std::vector<std::string> captions;
        std::string first;
        bool note;
    };
    // A rise gives a "Charged" tile with a signed gain. A small fall gives loss and per-hour
    // tiles, and a fall of 0.3 points still takes that path, showing "0". No change leaves only
    // the wake-up count, "3". A 30-point fall also leaves only that count, but adds a charge note.
    const Case cases[] = {
        {"charged", night(40, 52, "2025-03-11T22:00:00Z", "2025-03-12T06:00:00Z"),
         {"Charged", "Woke up"}, "+12", false},
        {"slow drain", night(80, 78, "2025-03-11T22:00:00Z", "2025-03-12T06:00:00Z"),
         {"Lost in sleep", "Charge per hour", "Woke up"}, "\u22122", false},
        {"tiny drain", night(80, 79.7, "2025-03-11T22:00:00Z", "2025-03-12T06:00:00Z"),
         {"Lost in sleep", "Charge per hour", "Woke up"}, "0", false},
        {"flat", night(80, 80, "2025-03-11T22:00:00Z", "2025-03-12T06:00:00Z"), {"Woke up"}, "3", false},
        {"fast drain", night(80, 50, "2025-03-11T22:00:00Z", "2025-03-12T06:00:00Z"), {"Woke up"}, "3", true},
    };
    for (const auto& c : cases) {
        const auto tiles = NightPage::tiles(c.gap, summary);
        EXPECT_EQ(captions(tiles), c.captions) << c.what;
        EXPECT_EQ(tiles[0].value, c.first) << c.what;
        EXPECT_EQ(NightPage::chargeNote(c.gap).has_value(), c.note) << c.what;
    }
}

// An empty summary still shows a 0.05 sliver of awake time. A summary that is all awake splits its
// segments 0 to 1.
TEST_F(StatsPagesTest, NightShapeAndCauses) {
    NightSummary empty;
    EXPECT_EQ(NightPage::visibleAwakeShare(empty), 0.05);
    EXPECT_EQ(NightPage::wakesValue(empty), "< 1s \u00B7 0.0% of that time");
    NightSummary awake;
    awake.awakeSeconds = 100;
    const auto segments = NightPage::segments(awake);
    EXPECT_EQ(segments[0].fraction, 0);
    EXPECT_EQ(segments[1].fraction, 1);

    // The legend keeps each template's placeholder and gives the true awake share, not the bar's floor.
    NightSummary night;
    night.sleptSeconds = 25200;
    const auto legend = NightPage::legend(night);
    ASSERT_EQ(legend.items.size(), 2u);
    EXPECT_EQ(legend.items[0].key, DSBarLegend::Item::Key{DSProgressCapsule::Tone::neutral});
    EXPECT_EQ(legend.items[0].templateText, "Asleep %@");
    EXPECT_EQ(legend.items[0].value, "7 hr");
    EXPECT_EQ(legend.items[1].key, DSBarLegend::Item::Key{DSProgressCapsule::Tone::accent});
    EXPECT_EQ(legend.items[1].templateText, "Wake-ups %@");
    EXPECT_EQ(legend.items[1].value, "< 1s \u00B7 0.0% of that time");
    EXPECT_EQ(NightPage::segments(night)[1].fraction, 0.05);

    // A cause with a requester is titled by it. Both the network and the maintenance causes here
    // get the same clock symbol; without a requester, maintenance gets its own title.
    NightSummary::Cause unknown{.reason = SleepEpisode::WakeReason::network, .count = 2, .seconds = 30,
                                .requester = "com.example.unknown"};
    EXPECT_EQ(NightPage::causeRow(unknown).title, "com.example.unknown");
    EXPECT_EQ(NightPage::causeRow(unknown).symbol, "clock.arrow.circlepath");
    NightSummary::Cause maintenance{.reason = SleepEpisode::WakeReason::maintenance, .count = 1, .seconds = 0,
                                    .requester = std::nullopt};
    EXPECT_EQ(NightPage::causeRow(maintenance).symbol, "clock.arrow.circlepath");
    EXPECT_EQ(NightPage::causeRow(maintenance).title, "Scheduled maintenance");

    // Causes are capped at three unless expanded; three or fewer show as they are.
    NightSummary five;
    five.causes.assign(5, maintenance);
    EXPECT_EQ(NightPage::shownCauses(five, false).size(), 3u);
    EXPECT_EQ(NightPage::shownCauses(five, true).size(), 5u);
    five.causes.resize(3);
    EXPECT_EQ(NightPage::shownCauses(five, false).size(), 3u);
}

// 0.5 total minutes shows as "1 min". The count tile gives the four appearances out of
// sessionsTotal, written without grouping separators. Appearances are also capped at three unless
// expanded.
TEST_F(StatsPagesTest, AppPeriodTilesAndRuns) {
    AppPeriodHistory h;
    h.name = "Editor";
    h.totalMinutes = 0.5;
    h.share = 0.25;
    h.sessionsTotal = 12345;
    auto run = tileSession(80, 70, 5, 60, 60);
    for (int i = 0; i < 4; ++i) h.appearances.push_back({run, 0.25, 0.5});
    const auto tiles = AppPeriodPage::tiles(h);
    EXPECT_EQ(tiles[0].value, "1 min");
    EXPECT_EQ(tiles[2].value, "4");
    EXPECT_EQ(tiles[2].detail, "of 12345 in this stretch") << "no grouping separators";
    EXPECT_EQ(AppPeriodPage::shownAppearances(h, false).size(), 3u);
    EXPECT_EQ(AppPeriodPage::shownAppearances(h, true).size(), 4u);
    // The run was today, 06:00–07:00Z, which shows as 07:00–08:00 in Berlin.
    const auto row = AppPeriodPage::row(h.appearances[0], now);
    EXPECT_EQ(row.title, "Today");
    EXPECT_EQ(row.value, "< 1 min");
    EXPECT_EQ(row.subtitle, "07:00\u201308:00 \u00B7 1 hr");
}

} // namespace
} // namespace vantorel
