/*
 * Turns one SessionSummary into the display pieces of a session page: header texts, a compact
 * power-profile chart, and composition rows with their cost in minutes. The chart path starts from
 * peakWatts; profileBars and averageFraction both scale against that peak. Both give nothing when
 * the profile is empty or its peak is not positive. composition joins the top applications and the
 * baseline rows into one indexed list. Each row's cost appears only for trustworthy sessions with
 * machine shares.
 */
#include "core/viewmodel/SessionPage.h"

#include <algorithm>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

std::string SessionPage::dayLabel(const SessionSummary& s, bool isCurrent, Instant now, const LocaleContext& context) {
    if (isCurrent) return Strings::statsSessionNow();
    // A past session that started yesterday, relative to now, gets the word for yesterday; any
    // other past session shows its day and month.
    if (ClockFormatter::isYesterday(s.startedAt, now, context)) return Strings::statsSessionYesterday();
    return ClockFormatter::dayMonthWide(s.startedAt, context);
}

std::string SessionPage::timeLine(const SessionSummary& s, bool isCurrent, Instant now, const LocaleContext& context) {
    // The running session's length is measured up to now through shownWallMinutes, while a
    // finished one uses its own span.
    const auto d = ClockFormatter::duration(s.shownWallMinutes(now, isCurrent), context);
    const auto start = ClockFormatter::time(s.startedAt, context);
    if (isCurrent) return Strings::statsSessionSince(start, d);
    return Strings::statsSessionRange(start, ClockFormatter::time(s.endedAt, context), d);
}

double SessionPage::peakWatts(const SessionSummary& s) {
    double peak = 0;
    // The peak starts at 0, so a profile with no positive value has a peak of 0 and draws nothing.
    for (double w : s.powerProfile) peak = std::max(peak, w);
    return peak;
}

std::vector<DSBarChart::Bar> SessionPage::profileBars(const SessionSummary& s) {
    const double peak = peakWatts(s);
    if (s.powerProfile.empty() || !(peak > 0)) return {};
    const double n = static_cast<double>(s.powerProfile.size());
    // Spreads the wall span evenly over the samples. For example, 4 samples over 3600 s give a
    // step of 900 s, so the bars sit at 0, 900, 1800 and 2700 s past the start.
    const double step = s.wallSeconds() / n;
    std::vector<DSBarChart::Bar> bars;
    for (std::size_t i = 0; i < s.powerProfile.size(); ++i) {
        // A step without power stays as an empty column, so the time axis under the columns stays even.
        const double value = s.powerProfile[i];
        bars.push_back({.id = s.startedAt.addingSeconds(step * static_cast<double>(i)),
                        .apps = value > 0 ? value / peak : 0.0});
    }
    return bars;
}

std::optional<double> SessionPage::averageFraction(const SessionSummary& s) {
    const double peak = peakWatts(s);
    if (s.powerProfile.empty() || !(peak > 0)) return std::nullopt;
    // Gives the average as a fraction of the peak, on the same 0 to 1 scale as the bars.
    return s.averageWatts() / peak;
}

std::optional<DSBarChart> SessionPage::chart(const SessionSummary& s, const LocaleContext& context) {
    auto bars = profileBars(s);
    if (bars.empty()) return std::nullopt;
    DSBarChart chart;
    chart.bars = std::move(bars);
    chart.hasAxisFormatter = true;
    chart.height = 64;
    chart.showsLegend = false;
    chart.average = averageFraction(s);
    chart.averageValue = DSChartValue::from(PowerFormatter::decimalParts(s.averageWatts(), context));
    chart.ceilingValue = DSChartValue::from(PowerFormatter::decimalParts(peakWatts(s), context));
    chart.maxColumnWidth = 48;
    return chart;
}

std::vector<SessionPage::BaselineRow> SessionPage::baselineRows(const SessionSummary& s) {
    std::vector<BaselineRow> rows;
    // Known baseline keys map to their own title and symbol, and any other key is skipped. When
    // parts exist, the single baselineShare row is not used, even if no key matched.
    if (!s.baselineParts.empty()) {
        for (const auto& part : s.baselineParts) {
            if (part.key == "hardware") rows.push_back({Strings::popoverScreenAndSystem(), "display", part.share});
            else if (part.key == "unattributed-cpu")
                rows.push_back({Strings::batteryBackgroundWork(), "gearshape.2", part.share});
            else if (part.key == "unattributed-gpu-ane")
                rows.push_back({Strings::statsBaselineGraphics(), "cpu", part.share});
        }
        return rows;
    }
    // Without parts, one rest row appears, and only for a positive share.
    if (s.baselineShare > 0) rows.push_back({Strings::powerRestTitle(), "macwindow", s.baselineShare});
    return rows;
}

std::optional<std::string> SessionPage::cost(const SessionSummary& s, double share, const LocaleContext& context) {
    // Both machine shares and a trustworthy session are required; otherwise no cost is shown.
    if (!s.hasMachineShares() || !s.isTrustworthy()) return std::nullopt;
    const auto minutes = s.costMinutes(share);
    if (!minutes) return std::nullopt;
    return Strings::sessionCostMinutes(ClockFormatter::spent(*minutes, context));
}

std::vector<SessionPage::CompositionRow> SessionPage::composition(const SessionSummary& s,
                                                                  const LocaleContext& context) {
    std::vector<CompositionRow> rows;
    if (s.topApps.empty()) return rows;
    std::optional<int> leader;
    // leader indexes the top applications, so it can only mark an application row.
    if (const auto index = s.dominantAppIndex()) leader = static_cast<int>(*index);
    int i = 0;
    for (const auto& app : s.topApps) {
        rows.push_back({app.iconPath, {}, app.name, app.share, cost(s, app.share, context),
                        DSValueRoles::row(i, leader)});
        ++i;
    }
    // i keeps counting after the applications, so each baseline row gets the role for its place in
    // the whole list.
    for (const auto& part : baselineRows(s)) {
        rows.push_back({std::nullopt, part.symbol, part.title, part.share, cost(s, part.share, context),
                        DSValueRoles::row(i, leader)});
        ++i;
    }
    return rows;
}

std::string SessionPage::columnCaption(const SessionSummary& s) {
    // The caption names cost only when the shares are of the machine; otherwise it reads as
    // percent of apps.
    return s.hasMachineShares() ? Strings::unitsShareAndCost() : Strings::unitsPercentOfApps();
}

} // namespace vantorel
