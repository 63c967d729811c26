#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <unicode/calendar.h>

#include "AnalysisFixtures.h"
#include "core/analysis/DischargeDepth.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;
using namespace vantorel::testing_support;

namespace {

std::unique_ptr<icu::Calendar> calendarIn(const char* zone) {
    LocaleContext c{"de_DE", zone};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(c.icuTimeZone().release(), c.icuLocale(), status));
    EXPECT_TRUE(U_SUCCESS(status));
    return cal;
}

Instant utc(int y, int mo, int d, int h, int mi) { return instantFromCivil({y, mo, d, h, mi, 0, 0}); }

DischargeDepth::Day day(double lowest) { return {at(0), lowest}; }

} // namespace

TEST(DischargeDepth, DaysAcrossTheBerlinClockChange) {
    auto berlin = calendarIn("Europe/Berlin");
    // Clocks go forward on 2025-03-30 (23 hours) and back on 2025-10-26 (25 hours).
    std::vector<SessionSummary> sessions{
        session(utc(2025, 3, 29, 22, 30), 7'200, 60, 20), // 23:30 CET on the 29th, ends after midnight
        session(utc(2025, 3, 29, 23, 30), 3'600, 70, 45), // 00:30 CET on the 30th, before the change
        session(utc(2025, 3, 30, 21, 30), 3'600, 50, 30), // 23:30 CEST on the 30th
        session(utc(2025, 3, 30, 22, 30), 3'600, 50, 0),  // 00:30 CEST on the 31st: only 50 counts
        session(utc(2025, 10, 25, 22, 30), 3'600, 0, 0),  // no charge known: skipped
        session(utc(2025, 10, 26, 22, 59), 3'600, 90, 88), // 23:59 CET on the 26th
    };
    auto days = DischargeDepth::byDay(sessions, *berlin);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0], (DischargeDepth::Day{utc(2025, 3, 28, 23, 0), 20}));
    EXPECT_EQ(days[1], (DischargeDepth::Day{utc(2025, 3, 29, 23, 0), 30}));  // midnight CET, a 23-hour day
    EXPECT_EQ(days[2], (DischargeDepth::Day{utc(2025, 3, 30, 22, 0), 50}));  // midnight CEST
    EXPECT_EQ(days[3], (DischargeDepth::Day{utc(2025, 10, 25, 22, 0), 88})); // midnight CEST, a 25-hour day
    EXPECT_EQ(days[1].id(), days[1].date);

    // The same sessions in New York fall on other days.
    auto ny = DischargeDepth::byDay(sessions, *calendarIn("America/New_York"));
    ASSERT_EQ(ny.size(), 3u);
    EXPECT_EQ(ny[0], (DischargeDepth::Day{utc(2025, 3, 29, 4, 0), 20}));
}

TEST(DischargeDepth, NoUsableSessions) {
    auto cal = calendarIn("Europe/Berlin");
    EXPECT_TRUE(DischargeDepth::byDay({}, *cal).empty());
    auto days = DischargeDepth::byDay({session(at(0), 600, 0, 0)}, *cal);
    EXPECT_TRUE(days.empty());
    EXPECT_EQ(DischargeDepth::usualLowest(days), std::nullopt);
    EXPECT_TRUE(std::isinf(DischargeDepth::anomalyMargin(days)));
}

TEST(DischargeDepth, UsualMarginAndDeeperDays) {
    std::vector<DischargeDepth::Day> three{day(20), day(30), day(40)};
    EXPECT_EQ(DischargeDepth::usualLowest(three), 30);
    EXPECT_DOUBLE_EQ(DischargeDepth::anomalyMargin(three), 10); // deviation 8.16 is raised to 10
    EXPECT_TRUE(DischargeDepth::isDeeperThanUsual(day(19.9), 30, 10));
    EXPECT_FALSE(DischargeDepth::isDeeperThanUsual(day(20), 30, 10));

    std::vector<DischargeDepth::Day> wide{day(10), day(70)};
    EXPECT_EQ(DischargeDepth::usualLowest(wide), 40);
    EXPECT_DOUBLE_EQ(DischargeDepth::anomalyMargin(wide), 30);

    std::vector<DischargeDepth::Day> one{day(50)};
    const double margin = DischargeDepth::anomalyMargin(one);
    EXPECT_TRUE(std::isinf(margin));
    EXPECT_FALSE(DischargeDepth::isDeeperThanUsual(day(0), 50, margin));

    EXPECT_DOUBLE_EQ(DischargeDepth::depthFraction(day(25)), 0.75);
    EXPECT_DOUBLE_EQ(DischargeDepth::depthFraction(day(100)), 0);
}
