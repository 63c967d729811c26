/*
 * Checks ClockFormatter's text for durations, spans, ranges, clock times and day labels against
 * fixed locale and time-zone pairs, pinned with ScopedLocale or passed as a LocaleContext.
 * Expected strings are written out literally per locale, including the narrow no-break space
 * before AM/PM and the dash for values that cannot be shown. Instants are built from UTC civil
 * times, so zone offsets, daylight-saving changes and dates crossing midnight can be traced by
 * hand. The last test changes TZ and LC_ALL in the process environment, then restores them and
 * notifies LocaleContext again, so later tests see the original zone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/design/ClockFormatter.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/text/Strings.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {

// New York and Berlin pair each zone with its own locale; kIN pairs English with Kolkata's
// half-hour offset, UTC+5:30.
const LocaleContext kUS{"en_US", "America/New_York"};
const LocaleContext kDE{"de_DE", "Europe/Berlin"};
const LocaleContext kIN{"en_US", "Asia/Kolkata"};

// ICU writes a narrow no-break space before AM/PM.
const std::string kNNBSP = "\u202f";

// An instant from a civil time read as UTC, with seconds defaulting to 0.
Instant utc(int y, int mo, int d, int h, int mi, int s = 0) { return instantFromCivil({y, mo, d, h, mi, s, 0}); }

// One formatted result and its expected text; what names the case in failure messages.
struct Row {
    std::string what;
    std::string got;
    std::string expected;
};

void expectRows(const std::vector<Row>& rows) {
    for (const auto& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
}

} // namespace

TEST(ClockFormatter, DurationsInBothLocales) {
    // Each tuple carries one locale and its expected texts for 65, 59.4, 0 and 60 minutes.
    for (const auto& [ctx, hourMin, fiftyNine, zero, sixty] :
         {std::tuple{kUS, "1 hr, 5 min", "59 min", "0 min", "1 hr"},
          std::tuple{kDE, "1 Std., 5 Min.", "59 Min.", "0 Min.", "1 Std."}}) {
        // duration takes no locale argument, so the locale pinned for this loop body decides its
        // language and units.
        ScopedLocale pin(ctx);
        expectRows({
            {"65 min " + ctx.locale, ClockFormatter::duration(65), hourMin},
            {"59.4 min, minutes only " + ctx.locale, ClockFormatter::duration(59.4), fiftyNine},
            {"-0.0 is zero " + ctx.locale, ClockFormatter::duration(-0.0), zero},
            {"60 allows hours " + ctx.locale, ClockFormatter::duration(60), sixty},
            {"-1 " + ctx.locale, ClockFormatter::duration(-1), "—"},
            {"NaN " + ctx.locale, ClockFormatter::duration(kNaN), "—"},
            {"inf " + ctx.locale, ClockFormatter::duration(kInf), "—"},
        });
    }
    ScopedLocale pin(kUS);
    // 59.9 stays in minutes: the unit set is chosen before rounding.
    EXPECT_EQ(ClockFormatter::duration(59.9), "60 min");
    // 600 minutes is a whole 10 hours, so no minute part is shown; 125.4 rounds to 125 minutes, 2
    // hr, 5 min.
    EXPECT_EQ(ClockFormatter::duration(600), "10 hr");
    EXPECT_EQ(ClockFormatter::duration(125.4), "2 hr, 5 min");
}

TEST(ClockFormatter, SpentMeasuredSpanAndMinutesBack) {
    ScopedLocale pin(kUS);
    // spent shows "< 1 min" below one minute. measuredSpan also takes minutes, so 0.005 is 0.3 s
    // and prints "< 1s". minutesBack prints a dash for half a minute and for negative or
    // non-finite input.
    expectRows({
        {"spent 0", ClockFormatter::spent(0), "< 1 min"},
        {"spent 0.99", ClockFormatter::spent(0.99), "< 1 min"},
        {"spent 1", ClockFormatter::spent(1), "1 min"},
        {"spent -1", ClockFormatter::spent(-1), "—"},
        {"spent NaN", ClockFormatter::spent(kNaN), "—"},
        {"span 0.005 (0.3 s)", ClockFormatter::measuredSpan(0.005), "< 1s"},
        {"span 0.5", ClockFormatter::measuredSpan(0.5), "30 sec"},
        {"span 2", ClockFormatter::measuredSpan(2), "2 min"},
        {"span NaN", ClockFormatter::measuredSpan(kNaN), "—"},
        {"back 0.5", ClockFormatter::minutesBack(0.5), "—"},
        {"back 12", ClockFormatter::minutesBack(12), "frees 12 min"},
        {"back -3", ClockFormatter::minutesBack(-3), "—"},
        {"back NaN", ClockFormatter::minutesBack(kNaN), "—"},
        {"back inf", ClockFormatter::minutesBack(kInf), "—"},
    });
}

TEST(ClockFormatter, SpansWithSecondsNeverReachHours) {
    for (const auto& [ctx, s59, m1, m1s30, m60] :
         {std::tuple{kUS, "59 sec", "1 min", "1 min, 30 sec", "60 min"},
          std::tuple{kDE, "59 Sek.", "1 Min.", "1 Min., 30 Sek.", "60 Min."}}) {
        ScopedLocale pin(ctx);
        // spanWithSeconds takes seconds and stops at minutes: 59.5 rounds to 1 min, and 3600
        // seconds stays 60 min.
        expectRows({
            {"59.4 " + ctx.locale, ClockFormatter::spanWithSeconds(59.4), s59},
            {"59.5 rounds up " + ctx.locale, ClockFormatter::spanWithSeconds(59.5), m1},
            {"90 " + ctx.locale, ClockFormatter::spanWithSeconds(90), m1s30},
            {"3600 " + ctx.locale, ClockFormatter::spanWithSeconds(3600), m60},
            {"-1 " + ctx.locale, ClockFormatter::spanWithSeconds(-1), "—"},
            {"NaN " + ctx.locale, ClockFormatter::spanWithSeconds(kNaN), "—"},
        });
    }
    ScopedLocale pin(kUS);
    // 0.4 s, which rounds to no whole second, prints "< 1s".
    EXPECT_EQ(ClockFormatter::spanWithSeconds(0.4), "< 1s");
}

TEST(ClockFormatter, DurationRanges) {
    ScopedLocale pin(kUS);
    // When both ends are in minutes, they share one unit across an en dash; once the upper end
    // reaches an hour, each end is written out. Equal or reversed ends show only the lower, a
    // negative lower shows only the upper, and both ends are rounded first, 59.6 to 60 = 1 hr.
    expectRows({
        {"20..35", ClockFormatter::durationRange(20, 35), "20–35 min"},
        {"50..70", ClockFormatter::durationRange(50, 70), "50 min – 1 hr, 10 min"},
        {"40..40", ClockFormatter::durationRange(40, 40), "40 min"},
        {"50..30", ClockFormatter::durationRange(50, 30), "50 min"},
        {"-5..30", ClockFormatter::durationRange(-5, 30), "30 min"},
        {"-9..-5", ClockFormatter::durationRange(-9, -5), "—"},
        {"NaN", ClockFormatter::durationRange(kNaN, 30), "—"},
        {"inf", ClockFormatter::durationRange(10, kInf), "—"},
        {"5..59.6 reaches an hour", ClockFormatter::durationRange(5, 59.6), "5 min – 1 hr"},
        {"9.6..20.4 rounds both", ClockFormatter::durationRange(9.6, 20.4), "10–20 min"},
    });
    ScopedLocale de(kDE);
    EXPECT_EQ(ClockFormatter::durationRange(20, 35), "20–35 Min.");
}

TEST(ClockFormatter, EmptyByRoundsToFiveOrTenMinutes) {
    ScopedLocale pin(kUS);
    // 13:00 UTC is 9:00 AM EDT in June.
    const Instant now = utc(2025, 6, 2, 13, 0); // 9:00 AM in New York
    // 2 and 7 minutes show +5, 8 and 14 show +10, and 15 shows +20. 2880 minutes, two full days,
    // lands on the same clock time.
    expectRows({
        {"7 -> +5", *ClockFormatter::emptyBy(7, now), "9:05" + kNNBSP + "AM"},
        {"2 -> +5", *ClockFormatter::emptyBy(2, now), "9:05" + kNNBSP + "AM"},
        {"8 -> +10", *ClockFormatter::emptyBy(8, now), "9:10" + kNNBSP + "AM"},
        {"14 -> +10", *ClockFormatter::emptyBy(14, now), "9:10" + kNNBSP + "AM"},
        {"15 -> +20", *ClockFormatter::emptyBy(15, now), "9:20" + kNNBSP + "AM"},
        {"2880 -> +2880", *ClockFormatter::emptyBy(2880, now), "9:00" + kNNBSP + "AM"},
    });
    // Zero, negative and non-finite values give no time, and so does anything beyond 2880 minutes,
    // even by half a minute.
    for (double m : {0.0, -3.0, kNaN, kInf, 3000.0, 2880.5}) EXPECT_FALSE(ClockFormatter::emptyBy(m, now)) << m;
    // Another zone and a 24-hour locale.
    EXPECT_EQ(*ClockFormatter::emptyBy(30, now, kIN), "7:00" + kNNBSP + "PM");
    EXPECT_EQ(*ClockFormatter::emptyBy(30, now, kDE), "15:30");
}

TEST(ClockFormatter, EmptyByAcrossTheNewYorkClockChanges) {
    // 2025-03-09 01:50 EST; 30 minutes later the clocks have jumped to EDT.
    EXPECT_EQ(*ClockFormatter::emptyBy(30, utc(2025, 3, 9, 6, 50), kUS), "3:20" + kNNBSP + "AM");
    // 2025-11-02 01:50 EDT; 30 minutes later it is 01:20 again, now EST.
    EXPECT_EQ(*ClockFormatter::emptyBy(30, utc(2025, 11, 2, 5, 50), kUS), "1:20" + kNNBSP + "AM");
}

TEST(ClockFormatter, DayLabels) {
    struct Case {
        std::string what;
        LocaleContext ctx;
        Instant date, now;
        std::string expected;
    };
    // now: 00:05 on 10 March 2025 in each zone.
    const Instant nowNY = utc(2025, 3, 10, 4, 5);     // EDT, the day after the change
    const Instant nowBerlin = utc(2025, 3, 9, 23, 5); // CET
    // Each case is read in its context's zone; 04:59 UTC on 9 March is 23:59 EST on 8 March, two
    // days before now in New York.
    const Case cases[] = {
        {"late last night", kUS, utc(2025, 3, 10, 3, 50), nowNY, "Yesterday"},
        {"same day", kUS, utc(2025, 3, 10, 4, 1), nowNY, "Today"},
        // 9 March in New York had 23 hours: its start is still yesterday.
        {"start of the short day", kUS, utc(2025, 3, 9, 5, 0), nowNY, "Yesterday"},
        {"two days back", kUS, utc(2025, 3, 9, 4, 59), nowNY, "March 8"},
        {"late last night, Berlin", kDE, utc(2025, 3, 9, 22, 55), nowBerlin, "Yesterday"},
        {"two days back, Berlin", kDE, utc(2025, 3, 7, 12, 0), nowBerlin, "7. März"},
        {"a future day", kUS, utc(2025, 3, 12, 12, 0), nowNY, "March 12"},
    };
    for (const auto& c : cases) {
        // Relative names follow the pinned English locale, so the Berlin case reads "Yesterday",
        // while dates follow the case's context and read "7. März".
        ScopedLocale pin(LocaleContext{"en_US", c.ctx.timeZone});
        EXPECT_EQ(ClockFormatter::day(c.date, c.now, c.ctx), c.expected) << c.what;
    }
}

TEST(ClockFormatter, DatesWithoutRelativeDayNames) {
    // 23:40 UTC is 19:40 on 12 March in New York but 00:40 on 13 March in Berlin.
    const Instant lateEvening = utc(2025, 3, 12, 23, 40);
    expectRows({
        {"day and month, US", ClockFormatter::dayMonthWide(lateEvening, kUS), "March 12"},
        {"day and month, Berlin is past midnight", ClockFormatter::dayMonthWide(lateEvening, kDE), "13. M\u00e4rz"},
        {"with the time, Berlin", ClockFormatter::dayMonthTime(lateEvening, kDE), "13. M\u00e4rz 00:40"},
    });
    const Instant now = utc(2025, 3, 13, 12, 0);
    EXPECT_TRUE(ClockFormatter::isYesterday(utc(2025, 3, 12, 15, 0), now, kUS));
    EXPECT_FALSE(ClockFormatter::isYesterday(lateEvening, now, kDE)) << "already the 13th in Berlin";
    EXPECT_TRUE(ClockFormatter::isYesterday(lateEvening, now, kUS));
    // An instant on the same day as now is not yesterday.
    EXPECT_FALSE(ClockFormatter::isYesterday(now, now, kUS));
}

TEST(ClockFormatter, ClockTimes) {
    const Instant t = utc(2025, 6, 2, 1, 5); // 21:05 the day before in New York
    EXPECT_EQ(ClockFormatter::time(t, kUS), "9:05" + kNNBSP + "PM");
    // In June, Berlin is UTC+2 and Kolkata UTC+5:30, giving 03:05 and 6:35 AM.
    EXPECT_EQ(ClockFormatter::time(t, kDE), "03:05");
    EXPECT_EQ(ClockFormatter::time(t, kIN), "6:35" + kNNBSP + "AM");
    ScopedLocale pin(kDE);
    // Without a context, the pinned German locale and its Berlin zone decide.
    EXPECT_EQ(ClockFormatter::time(t), "03:05");
}

// Short day and month labels of the battery charts: the zone decides the day,
// the locale the order and the month's abbreviation.
TEST(ClockFormatter, ShortDayAndMonthLabels) {
    const Instant t = utc(2025, 10, 3, 2, 30); // still 2 October in New York
    // monthYear shows a two-digit year; 03:00 UTC on New Year's Day is still 31 December 2025 in
    // New York.
    expectRows({
        {"day, New York", ClockFormatter::dayMonth(t, kUS), "Oct 2"},
        {"day, Berlin", ClockFormatter::dayMonth(t, kDE), "3. Okt."},
        {"month, New York", ClockFormatter::monthYear(t, kUS), "Oct 25"},
        {"month, Berlin", ClockFormatter::monthYear(t, kDE), "Okt. 25"},
        {"new year's night, New York", ClockFormatter::monthYear(utc(2026, 1, 1, 3, 0), kUS), "Dec 25"},
        {"date, New York", ClockFormatter::abbreviatedDate(t, kUS), "Oct 2, 2025"},
        {"date, Berlin", ClockFormatter::abbreviatedDate(t, kDE), "3. Okt. 2025"},
        {"new year's night, date, New York", ClockFormatter::abbreviatedDate(utc(2026, 1, 1, 3, 0), kUS),
         "Dec 31, 2025"},
    });
}

// Values past what a whole number holds show "—" instead of a wrapped or
// undefined figure; the sanitizer watches every conversion.
TEST(ClockFormatter, HugeValuesShowNoFigure) {
    ScopedLocale pin(kUS);
    // 9.3e18 and 1e19 lie just above the largest signed 64-bit integer, about 9.22e18.
    const double huge[] = {1e19, 9.3e18, 1e300, std::numeric_limits<double>::max()};
    for (const double v : huge) {
        const std::string what = std::to_string(v);
        expectRows({
            {"duration " + what, ClockFormatter::duration(v), "—"},
            {"spent " + what, ClockFormatter::spent(v), "—"},
            {"measured span " + what, ClockFormatter::measuredSpan(v), "—"},
            {"span with seconds " + what, ClockFormatter::spanWithSeconds(v), "—"},
            {"range up to " + what, ClockFormatter::durationRange(5, v), "—"},
            {"range of " + what, ClockFormatter::durationRange(v, v), "—"},
        });
        EXPECT_FALSE(ClockFormatter::emptyBy(v, utc(2025, 3, 1, 8, 0)));
    }
    // The largest figures that still fit are shown.
    EXPECT_NE(ClockFormatter::duration(1e15), "—");
    EXPECT_NE(ClockFormatter::spanWithSeconds(1e15), "—");
}

// The system zone changes while running: clock times follow at once,
// through the formatters cached for the old zone.
TEST(ClockFormatter, ClockTimesFollowAChangedSystemZone) {
    // Saves TZ and LC_ALL, recording an absent variable as nullopt so it can be unset again
    // afterwards.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"TZ", "LC_ALL"}) {
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    const auto noon = utc(2025, 3, 1, 12, 0);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("TZ", "Europe/Berlin", 1);
    // Called after each environment change, so LocaleContext takes up the new zone.
    LocaleContext::systemTimeZoneChanged();
    const auto later = utc(2025, 3, 1, 16, 0); // still the 1st in Berlin, the 2nd in Tokyo
    // Berlin is UTC+1 on 1 March, so noon UTC reads 13:00, and 16:00 UTC is 17:00 the same day.
    EXPECT_EQ(ClockFormatter::time(noon), "13:00");
    EXPECT_EQ(ClockFormatter::day(noon, later), Strings::statsSessionToday());
    setenv("TZ", "Asia/Tokyo", 1);
    LocaleContext::systemTimeZoneChanged();
    // Tokyo is UTC+9: noon UTC is 21:00, and 16:00 UTC is already 01:00 on the 2nd, so noon falls
    // on the day before.
    EXPECT_EQ(ClockFormatter::time(noon), "21:00");
    EXPECT_EQ(ClockFormatter::day(noon, later), Strings::statsSessionYesterday());
    // Restores each saved variable and unsets those that were absent, then notifies LocaleContext
    // once more so later tests see the original zone.
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    LocaleContext::systemTimeZoneChanged();
}
