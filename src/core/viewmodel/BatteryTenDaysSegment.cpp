/*
 * Builds the ten-day discharge chart from session summaries. The constructor keeps the sessions in
 * the window and groups them into calendar days in the context's zone. It then stores the usual
 * lowest charge and the anomaly margin from `DischargeDepth`. Every later method reads only these
 * stored fields, so the value never changes after it is made. Bars, headline and `deepest` all
 * mark days through the same `isDeeperThanUsual` test.
 */
#include "core/viewmodel/BatteryTenDaysSegment.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/calendar.h>

#include "core/design/ClockFormatter.h"
#include "core/design/DSColor.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

BatteryTenDaysSegment::BatteryTenDaysSegment(const std::vector<SessionSummary>& sessions, Instant now,
                                             const LocaleContext& context)
    : context_(context) {
    const auto inWindow = scoped(sessions, now);
    // Counts the sessions in the window, not days, so sessions that yield no day are still counted
    // here.
    sessionCount_ = inWindow.size();
    days_ = days(inWindow, context);
    // With no usable day `usualLowest` is empty and the usual depth falls back to 0.
    usual_ = DischargeDepth::usualLowest(days_).value_or(0);
    margin_ = DischargeDepth::anomalyMargin(days_);
}

std::vector<SessionSummary> BatteryTenDaysSegment::scoped(const std::vector<SessionSummary>& sessions, Instant now) {
    // 864,000 s is ten days; times 1000 gives 864,000,000 ms taken off now. A session starting
    // exactly at `from` is kept by the `>=` below.
    const Instant from = Instant::fromMillis(now.millis() - static_cast<std::int64_t>(windowSeconds * 1000));
    std::vector<SessionSummary> out;
    for (const auto& s : sessions) {
        if (s.startedAt >= from) out.push_back(s);
    }
    // A stable sort keeps sessions with equal starts in their input order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SessionSummary& a, const SessionSummary& b) { return a.startedAt < b.startedAt; });
    return out;
}

std::vector<DischargeDepth::Day> BatteryTenDaysSegment::days(const std::vector<SessionSummary>& scoped,
                                                            const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the released time zone, and the `unique_ptr` then owns the calendar.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuDatesLocale(), status));
    // If ICU fails, no days are produced and the segment is empty, while `sessionCount_` still
    // counts the window.
    if (U_FAILURE(status) || !calendar) return {};
    return DischargeDepth::byDay(scoped, *calendar);
}

bool BatteryTenDaysSegment::isDeeperThanUsual(const DischargeDepth::Day& day) const {
    // With fewer than two days, no day is marked, whatever its depth.
    if (days_.size() < 2) return false;
    return DischargeDepth::isDeeperThanUsual(day, usual_, margin_);
}

std::optional<DischargeDepth::Day> BatteryTenDaysSegment::deepest() const {
    std::optional<DischargeDepth::Day> found;
    for (const auto& d : days_) {
        // The strict `<` keeps the first of equally deep marked days in `days_` order.
        if (isDeeperThanUsual(d) && (!found || d.lowestPercent < found->lowestPercent)) found = d;
    }
    return found;
}

std::vector<DSBarChart::Bar> BatteryTenDaysSegment::bars() const {
    std::vector<DSBarChart::Bar> out;
    out.reserve(days_.size());
    for (const auto& d : days_) {
        // Depth is how far the charge fell below full, as a fraction. A lowest charge of 30% gives
        // 0.7. NaN becomes 0, and values outside 0 to 1 are clamped, so a lowest of -5 gives 1.0.
        double depth = (100.0 - d.lowestPercent) / 100.0;
        depth = std::isnan(depth) ? 0.0 : std::clamp(depth, 0.0, 1.0);
        std::optional<DSColor> tone;
        if (isDeeperThanUsual(d)) tone = DSColor::attention;
        out.push_back(DSBarChart::Bar{d.date, depth, 0, tone});
    }
    return out;
}

std::vector<std::string> BatteryTenDaysSegment::axisLabels() const {
    if (days_.empty()) return {};
    // Only the first and last day are labelled; a single day gets one label.
    std::vector<std::string> labels{ClockFormatter::dayMonth(days_.front().date, context_)};
    if (days_.size() > 1) labels.push_back(ClockFormatter::dayMonth(days_.back().date, context_));
    return labels;
}

std::string BatteryTenDaysSegment::headline() const {
    // `usual_` is a percent from 0 to 100, while `ShareFormatter` takes a fraction, so 35 becomes
    // 0.35.
    const auto usual = ShareFormatter::percent(usual_ / 100.0);
    const auto deep = deepest();
    if (!deep) return Strings::statsBatteryDepthHeadline(usual);
    return Strings::statsBatteryDepthHeadlineDeep(usual, ClockFormatter::dayMonth(deep->date, context_),
                                                  ShareFormatter::percent(deep->lowestPercent / 100.0));
}

std::string BatteryTenDaysSegment::sessionsValue() const {
    return Strings::statsBatterySessionsCount(std::to_string(sessionCount_));
}

DSBarChart BatteryTenDaysSegment::chart() const {
    DSBarChart chart;
    chart.bars = bars();
    chart.axisLabels = axisLabels();
    // The chart's size and column width are fixed here, and no legend is drawn.
    chart.height = 72;
    chart.showsLegend = false;
    chart.maxColumnWidth = 26;
    return chart;
}

} // namespace vantorel
