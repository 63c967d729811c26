/*
 * Tests the pure text builders for journal rows, SessionRow for sessions and GapRow for breaks
 * between them, under a pinned locale whose time zone is Europe/Berlin. In March that zone is one
 * hour ahead of UTC, so every UTC instant is shown an hour later, for example 08:00Z as 09:00.
 * Each test builds a summary or gap with hand-picked charge, energy and measured time, then
 * compares the returned strings and flags.
 */
#include <gtest/gtest.h>

#include <limits>

#include "StatsTestSupport.h"
#include "core/viewmodel/GapRow.h"
#include "core/viewmodel/SessionRow.h"
#include "support/NonFinite.h"

namespace vantorel {
namespace {

using stats_test::utc;
using testing_support::kNaN;

class JournalRowsTest : public ::testing::Test {
protected:
    // The pinned locale lasts for the whole test, so every formatted time and number below uses
    // en_US in Berlin time.
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin", "en_GB")};
    // now is 12:00Z, shown as 13:00 local.
    const Instant now = utc("2025-03-12T12:00:00Z");
};

// Builds a two-hour session that is measured over all 7200 seconds, with the given start charge,
// end charge and energy.
SessionSummary charged(double start, double end, double energyWh = 0) {
    auto s = stats_test::session("s", utc("2025-03-12T08:00:00Z"), utc("2025-03-12T10:00:00Z"), 7200);
    s.startChargePercent = start;
    s.endChargePercent = end;
    s.energyWh = energyWh;
    return s;
}

// A falling charge with no energy shows both ends rounded, so 80.4 and 45.5 become 80% and 46%.
// When the charge does not fall and energy is positive, the row shows the energy used with one
// decimal. A rising charge with zero energy gives nothing, and an absurd start charge gives a
// dash.
TEST_F(JournalRowsTest, SessionChargeFallOrEnergy) {
    struct Case {
        double start, end, energy;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {80.4, 45.5, 0, "80% \u2192 46%"},
        {50, 50, 12.34, "12.3\u2009Wh used"},
        {40, 55, 12.34, "12.3\u2009Wh used"},
        {0, 30, 5, "5.0\u2009Wh used"},
        {50, 60, 0, std::nullopt},
        {1e300, 45, 0, "\u2014"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionRow::chargeDrop(charged(c.start, c.end, c.energy)), c.text) << c.start << "→" << c.end;
}

// 20 Wh over 7200 measured seconds is 10 W, and a fall of 20 points over two hours is 10 points an
// hour. Once the charge rises, only the average power remains.
TEST_F(JournalRowsTest, SessionMetricLine) {
    auto s = charged(80, 60, 20); // 10 W over two measured hours, 10 points an hour
    EXPECT_EQ(SessionRow::metricLine(s), "10.0% an hour \u00B7 avg 10.0 W");
    s.endChargePercent = 85;
    EXPECT_EQ(SessionRow::metricLine(s), "avg 10.0 W") << "charge did not fall";
    // Only 1200 of the session's 3600 seconds are measured, so the line reports how much was
    // measured instead of a rate.
    auto partly = stats_test::session("p", utc("2025-03-12T08:00:00Z"), utc("2025-03-12T09:00:00Z"), 1200);
    partly.energyWh = 5;
    EXPECT_EQ(SessionRow::metricLine(partly), "measured 20 min of 1 hr");
    partly.measuredSeconds = 0;
    partly.energyWh = 0;
    // With no measured time and no energy, the average is shown as a dash.
    EXPECT_EQ(SessionRow::metricLine(partly), "avg \u2014");
}

// The running session starts at 11:00Z, shown as 12:00, and its recorded end of 11:40Z is before
// now.
TEST_F(JournalRowsTest, RunningSessionRow) {
    auto s = stats_test::session("r", utc("2025-03-12T11:00:00Z"), utc("2025-03-12T11:40:00Z"), 2400);
    auto c = SessionRow::content(s, true, now);
    EXPECT_EQ(c.dayLabel, "Now");
    EXPECT_TRUE(c.showsRunningBadge);
    // The duration runs from the start to now, 11:00Z to 12:00Z, rather than to the earlier
    // recorded end.
    EXPECT_EQ(c.timeLine, "since 12:00 \u00B7 1 hr");
    EXPECT_EQ(c.collectingLine, "collecting the first minutes\u2026");
    // Without top applications the row shows the collecting line and cannot be opened.
    EXPECT_FALSE(c.canOpen);

    s.topApps = {{.name = "Editor", .share = 0.4}};
    s.topAppName = "Editor";
    s.topAppPaths = {"/a", "/b", "/c", "/d", "/e"};
    c = SessionRow::content(s, true, now);
    EXPECT_TRUE(c.canOpen);
    // Five icon paths are given, and the row keeps only three.
    EXPECT_EQ(c.iconPaths.size(), 3u);
    EXPECT_EQ(c.topLine, "mostly \u2014 Editor");

    s.endedAt = utc("2025-03-12T12:30:00Z");
    // When the recorded end is later than now, the duration runs to that end instead, 11:00Z to
    // 12:30Z.
    EXPECT_EQ(SessionRow::content(s, true, now).timeLine, "since 12:00 \u00B7 1 hr, 30 min") << "ends after now";

    // The start is 22:00Z on 11 Mar, 23:00 local, so a session that is not running gets a day
    // label of yesterday relative to now.
    const auto yesterday = stats_test::session("y", utc("2025-03-11T22:00:00Z"), utc("2025-03-12T01:00:00Z"));
    EXPECT_EQ(SessionRow::content(yesterday, false, now).dayLabel, "Yesterday");
}

// The default gap runs four hours, 08:00Z to 12:00Z, which is shown as 09:00 → 13:00.
SessionGap gap(SessionGap::Kind kind, double start, double end, const char* from = "2025-03-12T08:00:00Z",
               const char* to = "2025-03-12T12:00:00Z") {
    SessionGap g;
    g.kind = kind;
    g.startedAt = utc(from);
    g.endedAt = utc(to);
    g.startChargePercent = start;
    g.endChargePercent = end;
    return g;
}

// The delta rounds the raw difference while the change rounds each end. 73.5 minus 80.4 is −6.9,
// shown as −7%, even though the rounded ends read 80% → 74%. A difference of 0.2 shows as 0%
// without a sign. A NaN end turns both texts into a dash.
TEST_F(JournalRowsTest, GapDeltaAndChange) {
    struct Case {
        double start, end;
        std::string delta, change;
    };
    const Case cases[] = {
        {80.4, 73.5, "\u22127%", "80% \u2192 74%"},
        {50, 62, "+12%", "50% \u2192 62%"},
        {50, 50.2, "0%", "50% \u2192 50%"},
        {kNaN, 50, "\u2014", "\u2014"},
    };
    for (const auto& c : cases) {
        const auto g = gap(SessionGap::Kind::slept, c.start, c.end);
        EXPECT_EQ(GapRow::delta(g), c.delta) << c.start;
        EXPECT_EQ(GapRow::chargeChange(g), c.change) << c.start;
    }
}

// The symbol follows the gap kind, except that a charged gap with measured sleep is shown as
// asleep with the moon. An asleep title uses the measured sleep when one is given, and otherwise
// the whole four-hour gap. Adapter watts appear only in the charged-with-sleep case. A small fall
// adds an hourly rate, while a 20-point fall in one hour shows no rate. A gap across local
// midnight shows both dates.
TEST_F(JournalRowsTest, GapTitleAndSubtitle) {
    using K = SessionGap::Kind;
    struct Case {
        const char* what;
        SessionGap gap;
        std::optional<double> measured;
        std::optional<std::int64_t> adapter;
        GapRow::Presentation expected;
    };
    auto slept = gap(K::slept, 80, 80);
    // The slept-seconds field is set to zero, and with no measured value passed in, the title
    // falls back to the gap's four hours.
    slept.sleptSeconds = 0;
    const Case cases[] = {
        {"charged with measured sleep", gap(K::charged, 40, 90), 3600, 96,
         {"moon", "Asleep 1 hr", "09:00 \u2192 13:00 \u00B7 on charge \u00B7 96 W"}},
        {"slept, no sleep measured, unchanged", slept, std::nullopt, std::nullopt,
         {"moon", "Asleep 4 hr", "09:00 \u2192 13:00 \u00B7 0.0% an hour"}},
        {"measured 7 h", gap(K::slept, 80, 79), 25200, std::nullopt,
         {"moon", "Asleep 7 hr", "09:00 \u2192 13:00 \u00B7 0.2% an hour"}},
        {"measured, fell fast", gap(K::slept, 80, 60), 3600, std::nullopt,
         {"moon", "Asleep 1 hr", "09:00 \u2192 13:00"}},
        {"charged, adapter unknown", gap(K::charged, 40, 90), std::nullopt, std::nullopt,
         {"bolt", "On charge 4 hr", "09:00 \u2192 13:00"}},
        {"powered off", gap(K::powerOff, 40, 40), std::nullopt, 60,
         {"power", "Powered off 4 hr", "09:00 \u2192 13:00"}},
        {"unmeasured", gap(K::unmeasured, 40, 40), std::nullopt, std::nullopt,
         {"questionmark", "Break 4 hr", "09:00 \u2192 13:00 \u00B7 not measured by us"}},
        {"over midnight", gap(K::powerOff, 40, 40, "2025-03-12T22:40:00Z", "2025-03-13T06:05:00Z"), std::nullopt,
         std::nullopt, {"power", "Powered off 7 hr, 25 min", "12 Mar 23:40 \u2192 13 Mar 07:05"}},
    };
    for (const auto& c : cases) {
        const auto got = GapRow::presentation(c.gap, c.measured, c.adapter);
        EXPECT_EQ(got.symbol, c.expected.symbol) << c.what;
        EXPECT_EQ(got.title, c.expected.title) << c.what;
        EXPECT_EQ(got.subtitle, c.expected.subtitle) << c.what;
    }
}

} // namespace
} // namespace vantorel
