#pragma once

#include <optional>
#include <string>

#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// Durations, clock times and day labels for every window. Pure functions of
// the value and the locale/time zone (the user's by default); ICU formatters
// are cached per thread and locale. A value that cannot be shown gives "—".
struct ClockFormatter {
    // Minutes left or spent: hours and minutes from 60 minutes on, else
    // minutes only, short unit style ("1 hr, 5 min", "45 min").
    static std::string duration(double minutes, const LocaleContext& context = LocaleContext::current());
    // Below one minute: "< 1 min".
    static std::string spent(double minutes, const LocaleContext& context = LocaleContext::current());
    // Below one minute: a seconds text, or "< 1s".
    static std::string measuredSpan(double minutes, const LocaleContext& context = LocaleContext::current());
    // "frees 12 min" for one minute or more, else "—".
    static std::string minutesBack(double minutes, const LocaleContext& context = LocaleContext::current());
    // Seconds and minutes, never hours: 3,600 s read "60 min".
    static std::string spanWithSeconds(double seconds, const LocaleContext& context = LocaleContext::current());
    // "20–35 min" below an hour, "50 min – 1 hr, 10 min" above.
    static std::string durationRange(double low, double high,
                                     const LocaleContext& context = LocaleContext::current());
    // The clock time at which the battery is empty, rounded to 5 or 10
    // minutes; nothing beyond two days or for no positive finite value.
    static std::optional<std::string> emptyBy(double minutesRemaining, Instant now,
                                              const LocaleContext& context = LocaleContext::current());
    // "Today", "Yesterday", else day and full month name ("5 March", "March 5").
    static std::string day(Instant date, Instant now, const LocaleContext& context = LocaleContext::current());
    // Day and full month name in the locale's order, never "Today": "12 March".
    static std::string dayMonthWide(Instant date, const LocaleContext& context = LocaleContext::current());
    // Day, abbreviated month and clock time: "12 Mar 23:40".
    static std::string dayMonthTime(Instant date, const LocaleContext& context = LocaleContext::current());
    // Whether the date falls on the calendar day before `now`'s.
    static bool isYesterday(Instant date, Instant now, const LocaleContext& context = LocaleContext::current());
    // Hour (in the locale's 12- or 24-hour cycle) and minute: "9:05 PM", "21:05".
    static std::string time(Instant date, const LocaleContext& context = LocaleContext::current());
    // Day and abbreviated month in the locale's order: "5 Mar", "Mar 5".
    static std::string dayMonth(Instant date, const LocaleContext& context = LocaleContext::current());
    // The abbreviated date without a time: "Mar 10, 2025", "10. März 2025".
    static std::string abbreviatedDate(Instant date, const LocaleContext& context = LocaleContext::current());
    // Abbreviated month and two-digit year: "Mar 25".
    static std::string monthYear(Instant date, const LocaleContext& context = LocaleContext::current());

private:
    static std::string seconds(double seconds, const LocaleContext& context);
};

} // namespace vantorel
