/*
 * Formats durations, spans and dates into localized text with ICU. Durations go through
 * `formatUnits`, which uses a short-width `MeasureFormat` cached per thread and locale. Dates go
 * through `formatInstant`, which uses a `SimpleDateFormat` built from a skeleton and cached per
 * thread, locale, zone and skeleton. Bad input or an ICU failure gives an em dash, or the
 * less-than-a-minute or less-than-a-second strings. `day` and `isYesterday` compare calendar days
 * with a fresh `Calendar` on each call.
 */
#include "core/design/ClockFormatter.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

// The em dash shown when no value can be formatted.
const std::string kNoClockValue = "\u2014";

bool finiteNonNegative(double v) { return std::isfinite(v) && v >= 0; }

// Half away from zero, as a whole number; nothing for a value too large for one.
std::optional<std::int64_t> roundAway(double v) { return checkedRound<std::int64_t>(v); }

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::MeasureFormat* measureFormat(const std::string& locale) {
    // Because the cache is per thread, no lock is needed. A formatter that fails to build is
    // cached as null, so later calls for that locale return null without retrying.
    thread_local std::map<std::string, std::unique_ptr<icu::MeasureFormat>> cache;
    auto it = cache.find(locale);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::MeasureFormat>(icu::Locale::createFromName(locale.c_str()),
                                                      UMEASFMT_WIDTH_SHORT, status);
        if (U_FAILURE(status)) f.reset();
        it = cache.emplace(locale, std::move(f)).first;
    }
    return it->second.get();
}

enum class Unit { Hour, Minute, Second };

// Short-style units, zero units left out (all zero: the last unit at 0).
std::optional<std::string> formatUnits(const std::vector<std::pair<Unit, std::int64_t>>& amounts,
                                       const std::string& locale) {
    auto* format = measureFormat(locale);
    if (!format) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const auto& [unit, amount] = amounts[i];
        const bool last = i + 1 == amounts.size();
        // Zero amounts are skipped unless the last unit would otherwise be empty. For example, 2 h
        // 0 min shows only hours, and 0 h 0 min shows "0 min".
        if (amount == 0 && !(last && measures.empty())) continue;
        // Each created unit is handed to the `Measure`, which adopts it.
        icu::MeasureUnit* u = unit == Unit::Hour     ? icu::MeasureUnit::createHour(status)
                              : unit == Unit::Minute ? icu::MeasureUnit::createMinute(status)
                                                     : icu::MeasureUnit::createSecond(status);
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(amount)), u, status);
    }
    // One status is shared by the whole loop, so a failure on any unit returns nothing.
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString out;
    icu::FieldPosition pos(icu::FieldPosition::DONT_CARE);
    format->formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), out, pos, status);
    if (U_FAILURE(status)) return std::nullopt;
    return utf8(out);
}

// A date format from a skeleton ("jm", "dMMMM") in the locale's own order,
// per thread, locale and zone.
icu::SimpleDateFormat* skeletonFormat(const LocaleContext& context, const char* skeleton) {
    thread_local std::map<std::tuple<std::string, std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>>
        cache;
    // Formats built for one zone or locale are not reused for another.
    const auto key = std::make_tuple(context.datesLocale(), context.timeZone, std::string(skeleton));
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const auto locale = context.icuDatesLocale();
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        std::unique_ptr<icu::SimpleDateFormat> format;
        if (U_SUCCESS(status)) {
            const auto pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
            if (U_SUCCESS(status)) {
                format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
                if (U_SUCCESS(status)) format->adoptTimeZone(context.icuTimeZone().release());
                else format.reset();
            }
        }
        // A failed build is cached as null as well.
        it = cache.emplace(key, std::move(format)).first;
    }
    return it->second.get();
}

std::string formatInstant(Instant date, const LocaleContext& context, const char* skeleton) {
    auto* format = skeletonFormat(context, skeleton);
    if (!format) return kNoClockValue;
    icu::UnicodeString out;
    format->format(static_cast<UDate>(date.millis()), out);
    // An empty result is shown as the em dash.
    return out.isEmpty() ? kNoClockValue : utf8(out);
}

struct CivilDay {
    int32_t era, year, month, day;
    bool operator==(const CivilDay&) const = default;
};

std::optional<CivilDay> civilDay(icu::Calendar& calendar, UDate date) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(date, status);
    // Era and extended year are both compared, so equal dates in different eras do not match.
    CivilDay d{calendar.get(UCAL_ERA, status), calendar.get(UCAL_EXTENDED_YEAR, status),
               calendar.get(UCAL_MONTH, status), calendar.get(UCAL_DATE, status)};
    if (U_FAILURE(status)) return std::nullopt;
    return d;
}

} // namespace

std::string ClockFormatter::duration(double minutes, const LocaleContext& context) {
    if (!finiteNonNegative(minutes)) return kNoClockValue;
    // Whole minutes, the nearest one; a negative zero is zero.
    const auto total = roundAway(minutes);
    // A value too large to round is shown as the em dash.
    if (!total) return kNoClockValue;
    std::optional<std::string> text;
    // The split tests the unrounded value. For example, 59.6 rounds to 60 but is shown as "60
    // min", while 125 is shown as 2 h 5 min.
    if (minutes >= 60) text = formatUnits({{Unit::Hour, *total / 60}, {Unit::Minute, *total % 60}}, context.locale);
    else text = formatUnits({{Unit::Minute, *total}}, context.locale);
    return text ? *text : kNoClockValue;
}

std::string ClockFormatter::spent(double minutes, const LocaleContext& context) {
    if (!finiteNonNegative(minutes)) return kNoClockValue;
    // Below one minute, for example 0.4, the text says less than a minute.
    if (minutes >= 1) return duration(minutes, context);
    return Strings::commonLessThanMinute();
}

std::string ClockFormatter::measuredSpan(double minutes, const LocaleContext& context) {
    if (!finiteNonNegative(minutes)) return kNoClockValue;
    if (minutes >= 1) return duration(minutes, context);
    // Below one minute the value is shown in seconds; for example, 0.5 minutes becomes 30 s.
    return seconds(minutes * 60, context);
}

std::string ClockFormatter::minutesBack(double minutes, const LocaleContext& context) {
    // Anything under one minute, including negatives, is shown as the em dash.
    if (!std::isfinite(minutes) || minutes < 1) return kNoClockValue;
    return Strings::rowGivesBack(duration(minutes, context));
}

std::string ClockFormatter::seconds(double value, const LocaleContext& context) {
    // Non-finite values, negatives and anything that rounds below 1, for example 0.4 s, show as
    // less than a second.
    if (!std::isfinite(value)) return Strings::commonLessThanSecond();
    const auto s = roundAway(value);
    if (!s || *s < 1) return Strings::commonLessThanSecond();
    const auto text = formatUnits({{Unit::Second, *s}}, context.locale);
    return text ? *text : Strings::commonLessThanSecond();
}

std::string ClockFormatter::spanWithSeconds(double value, const LocaleContext& context) {
    if (!finiteNonNegative(value)) return kNoClockValue;
    const auto s = roundAway(value);
    if (!s) return kNoClockValue;
    // Under 60 s only seconds are shown. For example, 125 s becomes 2 min 5 s, and 120 s becomes 2
    // min because zero seconds are dropped.
    if (*s < 60) return seconds(static_cast<double>(*s), context);
    const auto text = formatUnits({{Unit::Minute, *s / 60}, {Unit::Second, *s % 60}}, context.locale);
    return text ? *text : kNoClockValue;
}

std::string ClockFormatter::durationRange(double low, double high, const LocaleContext& context) {
    // A high end that is not finite or too large to round gives the em dash.
    if (!std::isfinite(low) || !std::isfinite(high) || !roundAway(high)) return kNoClockValue;
    const double lo = std::round(low), hi = std::round(high);
    // A negative or inverted range collapses to a single duration of the larger end.
    if (lo < 0 || lo >= hi) return duration(std::max(lo, hi), context);
    const auto whole = roundAway(lo);
    if (!whole) return kNoClockValue;
    // Under an hour, the low end is a bare number joined by an unspaced en dash: 10 and 40 give
    // "10–" and then the 40-minute duration. From 60 on, both ends are full durations around a
    // spaced en dash.
    std::string out = hi >= 60 ? duration(lo, context) : std::to_string(*whole);
    out += hi >= 60 ? " \u2013 " : "\u2013";
    out += duration(hi, context);
    return out;
}

std::optional<std::string> ClockFormatter::emptyBy(double minutesRemaining, Instant now,
                                                   const LocaleContext& context) {
    // Only times from just above 0 up to 2880 minutes (48 hours) give a clock time.
    if (!std::isfinite(minutesRemaining) || minutesRemaining <= 0 || minutesRemaining > 2880) return std::nullopt;
    const double step = minutesRemaining < 10 ? 5 : 10;
    // The step is 5 under 10 minutes, otherwise 10, with at least one step. For example, 2 gives
    // 5, 44 gives 40 and 45 gives 50.
    const double rounded = std::max(step * std::round(minutesRemaining / step), step);
    return time(now.addingMillis(static_cast<std::int64_t>(rounded) * 60'000), context);
}

std::string ClockFormatter::day(Instant date, Instant now, const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuDatesLocale(), status));
    if (U_SUCCESS(status)) {
        const auto today = civilDay(*calendar, static_cast<UDate>(now.millis()));
        const auto that = civilDay(*calendar, static_cast<UDate>(date.millis()));
        if (today && that && *today == *that) return Strings::statsSessionToday();
        calendar->setTime(static_cast<UDate>(now.millis()), status);
        // Yesterday is now minus one calendar day in the context's zone, not minus 24 hours.
        calendar->add(UCAL_DATE, -1, status);
        if (U_SUCCESS(status)) {
            const auto yesterday = civilDay(*calendar, calendar->getTime(status));
            if (U_SUCCESS(status) && yesterday && that && *yesterday == *that) return Strings::statsSessionYesterday();
        }
    }
    // Any other day, and any calendar failure, falls back to the day and wide month.
    return formatInstant(date, context, "dMMMM");
}

std::string ClockFormatter::dayMonthWide(Instant date, const LocaleContext& context) {
    return formatInstant(date, context, "dMMMM");
}

std::string ClockFormatter::dayMonthTime(Instant date, const LocaleContext& context) {
    // Abbreviated day and month, then the time, joined by a space.
    return formatInstant(date, context, "dMMM") + " " + time(date, context);
}

bool ClockFormatter::isYesterday(Instant date, Instant now, const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuDatesLocale(), status));
    // Any calendar failure answers false.
    if (U_FAILURE(status)) return false;
    const auto that = civilDay(*calendar, static_cast<UDate>(date.millis()));
    calendar->setTime(static_cast<UDate>(now.millis()), status);
    calendar->add(UCAL_DATE, -1, status);
    if (U_FAILURE(status)) return false;
    const auto yesterday = civilDay(*calendar, calendar->getTime(status));
    return U_SUCCESS(status) && yesterday && that && *yesterday == *that;
}

std::string ClockFormatter::time(Instant date, const LocaleContext& context) {
    // The "j" skeleton takes the locale's preferred 12- or 24-hour cycle.
    return formatInstant(date, context, "jm");
}

std::string ClockFormatter::dayMonth(Instant date, const LocaleContext& context) {
    return formatInstant(date, context, "dMMM");
}

std::string ClockFormatter::abbreviatedDate(Instant date, const LocaleContext& context) {
    return formatInstant(date, context, "yMMMd");
}

std::string ClockFormatter::monthYear(Instant date, const LocaleContext& context) {
    // The "yy" in the skeleton asks for a two-digit year.
    return formatInstant(date, context, "MMMyy");
}

} // namespace vantorel
