/*
 * Builds the battery-day line chart over the span ending at now. Series segments map by kind to
 * line, shaded or blank pieces on a fixed 0 to 100 scale. An ICU calendar in the locale's zone
 * places hour ticks and decides how the start time is labelled. If the calendar cannot be made,
 * ticks start at the range start and the label is the time alone.
 */
#include "core/viewmodel/BatteryDaySegment.h"

#include <cmath>
#include <memory>

#include <unicode/calendar.h>

#include "core/design/ClockFormatter.h"
#include "core/design/DSChart.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

// Returns null on ICU failure. The zone is released into createInstance, which adopts it.
std::unique_ptr<icu::Calendar> calendarOf(const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuDatesLocale(), status));
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

// Seconds are scaled to milliseconds and truncated toward zero.
Instant plusSeconds(Instant at, double seconds) {
    return Instant::fromMillis(at.millis() + static_cast<std::int64_t>(seconds * 1000));
}

// The first whole hour strictly after `after`, in the calendar's zone.
std::optional<Instant> nextWholeHour(icu::Calendar& calendar, Instant after) {
    // For example, 14:37 is cut back to 14:00 and then advanced to 15:00.
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(after.millis()), status);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    calendar.add(UCAL_HOUR_OF_DAY, 1, status);
    const UDate at = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(at)) return std::nullopt;
    auto next = Instant::fromMillis(static_cast<std::int64_t>(at));
    // A zone whose offset is not whole hours can leave us at or before the start.
    while (next <= after) next = plusSeconds(next, 3600);
    return next;
}

std::optional<int> hourOf(icu::Calendar& calendar, Instant at) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(at.millis()), status);
    const int hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    if (U_FAILURE(status)) return std::nullopt;
    return hour;
}

struct CivilDay {
    int year = 0, month = 0, day = 0;
    bool operator==(const CivilDay&) const = default;
};

// The extended year avoids era ambiguity. ICU months start at 0. offsetDays moves by calendar
// days, as for yesterday.
std::optional<CivilDay> civilDay(icu::Calendar& calendar, Instant at, int offsetDays = 0) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(at.millis()), status);
    if (offsetDays != 0) calendar.add(UCAL_DATE, offsetDays, status);
    CivilDay d{calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status),
               calendar.get(UCAL_DATE, status)};
    if (U_FAILURE(status)) return std::nullopt;
    return d;
}

} // namespace

// Built once on first use: 100 and 0 are labelled, 50 is an unlabelled middle line.
const std::vector<DSLineChart::GridLine>& BatteryDaySegment::chargeGrid() {
    static const std::vector<DSLineChart::GridLine> grid{
        {100, ShareFormatter::percent(1)}, {50, ""}, {0, ShareFormatter::percent(0)}};
    return grid;
}

// Absent without a series or without segments; otherwise it spans spanSeconds back from now.
std::optional<BatteryDaySegment::Range> BatteryDaySegment::range() const {
    if (!series || series->segments.empty()) return std::nullopt;
    return Range{plusSeconds(now, -spanSeconds), now};
}

std::optional<std::string> BatteryDaySegment::lowestText() const {
    if (!series || !series->lowestPercent) return std::nullopt;
    return ShareFormatter::percent(*series->lowestPercent / 100.0);
}

std::optional<std::string> BatteryDaySegment::measuredText(const LocaleContext& context) const {
    if (!series) return std::nullopt;
    return ClockFormatter::duration(series->measuredSeconds / 60.0, context);
}

// Falls back to empty text when there is no lowest percent.
std::string BatteryDaySegment::headline() const {
    return Strings::statsBatteryDayHeadline(lowestText().value_or(""));
}

std::string BatteryDaySegment::denominator(const LocaleContext& context) const {
    return Strings::statsBatteryDayDenominator(measuredText(context).value_or(""));
}

DSLineChart::Segment BatteryDaySegment::chartSegment(const ChargeSeries::Segment& segment) {
    DSLineChart::Segment out;
    switch (segment.kind) {
    case ChargeSeries::Kind::measured: out.kind = DSLineChart::SegmentKind::line; break;
    case ChargeSeries::Kind::mains: out.kind = DSLineChart::SegmentKind::shaded; break;
    case ChargeSeries::Kind::unmeasured: out.kind = DSLineChart::SegmentKind::blank; break;
    }
    out.points.reserve(segment.points.size());
    for (const auto& p : segment.points) out.points.push_back({p.at, p.percent});
    return out;
}

// Starts at the next whole hour after the range start, then steps by hours to one divisible by 6,
// then places a tick every six hours. Without a calendar the first hour lookup fails, so ticks
// start at the range start. A last tick within two hours of the end is dropped. Worked example:
// from 07:20 the ticks are 12:00, 18:00, 00:00 and 06:00; with the range ending at 07:20 the 06:00
// tick is 80 minutes short and goes.
std::vector<DSLineChart::Tick> BatteryDaySegment::ticks(const Range& range, const LocaleContext& context) {
    const auto [lower, upper] = range;
    auto calendar = calendarOf(context);
    Instant at = lower;
    if (calendar) {
        if (const auto next = nextWholeHour(*calendar, lower)) at = *next;
    }
    while (at < upper) {
        const auto hour = calendar ? hourOf(*calendar, at) : std::nullopt;
        if (!hour || *hour % 6 == 0) break;
        at = plusSeconds(at, 3600);
    }
    std::vector<DSLineChart::Tick> out;
    for (; at < upper; at = plusSeconds(at, 21'600)) out.push_back({at, ClockFormatter::time(at, context)});
    if (!out.empty() && upper.secondsSince(out.back().at) < 7200) out.pop_back();
    return out;
}

// Shows the time alone when the range starts and ends on one civil day. It adds "yesterday" when
// the start falls on the day before today, and otherwise adds the day and month. Without a
// calendar, or if the start day cannot be read, the first two checks fail.
std::string BatteryDaySegment::startLabel(const Range& range, Instant today, const LocaleContext& context) {
    const auto [lower, upper] = range;
    const auto time = ClockFormatter::time(lower, context);
    auto calendar = calendarOf(context);
    if (!calendar) return time;
    const auto start = civilDay(*calendar, lower);
    if (start && start == civilDay(*calendar, upper)) return time;
    if (start && start == civilDay(*calendar, today, -1)) return Strings::statsSessionYesterday() + " " + time;
    return ClockFormatter::dayMonth(lower, context) + " " + time;
}

// Two entries: a shaded area for mains and a line for time on battery.
DSChartLegend BatteryDaySegment::legend() {
    using Kind = DSChartLegend::SampleKind;
    return {{{{Kind::area, DSColor::dataSecondary}, Strings::statsBatteryLegendMains()},
             {{Kind::line, DSChart::line}, Strings::statsBatteryLegendOnBattery()}}};
}

// No chart without a range; values run from 0 to 100 against the fixed grid.
std::optional<DSLineChart> BatteryDaySegment::chart(const LocaleContext& context) const {
    const auto r = range();
    if (!r) return std::nullopt;
    DSLineChart chart;
    for (const auto& s : series->segments) chart.segments.push_back(chartSegment(s));
    chart.rangeStart = r->first;
    chart.rangeEnd = r->second;
    chart.valueLow = 0;
    chart.valueHigh = 100;
    chart.grid = chargeGrid();
    chart.ticks = ticks(*r, context);
    return chart;
}

} // namespace vantorel
