/*
 * Static rules that turn live consumption, adapter power, recorded history and quit receipts into
 * what the application page shows. nowSource picks either a note text or a Reading, and powerBar
 * draws a bar from that Reading. chartData averages the history into columns, and both chart and
 * bucket build on it, so they always agree on the bars. composition chooses live or recorded
 * processes, and processRows ranks whichever was chosen.
 */
#include "core/viewmodel/AppPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/design/ClockFormatter.h"
#include "core/design/DSBarLegend.h"
#include "core/design/DSPromiseLine.h"
#include "core/design/PowerFormatter.h"
#include "core/domain/ChartAverage.h"
#include "core/domain/CollectionExtensions.h"
#include "core/text/Strings.h"

namespace vantorel {

// Linear search that returns a copy of the first group with this id, or nothing.
std::optional<ConsumptionViewModel::Group> AppPage::liveGroup(const ConsumptionViewModel& consumption,
                                                              const std::string& groupID) {
    for (const auto& g : consumption.groupList())
        if (g.id == groupID) return g;
    return std::nullopt;
}

// Matches on id only; the other fields of the given group play no part.
std::optional<PeriodConsumption::Group> AppPage::sessionGroup(const PeriodConsumption::Group& group,
                                                              const std::vector<PeriodConsumption::Group>& in) {
    for (const auto& g : in)
        if (g.id == group.id) return g;
    return std::nullopt;
}

// Quitting is offered only for a running group that is not hardware, not system and not this
// program itself.
bool AppPage::canQuit(const std::optional<ConsumptionViewModel::Group>& live,
                      ConsumptionViewModel::OwnBundleID ownBundleID) {
    return live && live->isRunning && !live->isHardware && !live->isSystem && !live->isSelf(ownBundleID);
}

// Absent without a live group; for a running group the count is the number of its processes.
std::optional<std::string> AppPage::subtitle(const std::optional<ConsumptionViewModel::Group>& live) {
    if (!live) return std::nullopt;
    if (!live->isRunning) return Strings::detailProcessesQuit();
    return Strings::detailProcessCount(static_cast<std::int64_t>(live->processes.size()));
}

AppPage::NowSource AppPage::nowSource(const std::string& groupID, const HeaderViewModel& header,
                                      const std::optional<ACPowerBreakdown>& adapterPower,
                                      const std::optional<ConsumptionViewModel::Group>& live,
                                      const ConsumptionViewModel& consumption) {
    // On AC power the figure comes from the adapter breakdown, not from the live group. Writing
    // the test as !(x > 0) also sends a NaN machine reading to the note. The sample length is
    // converted from seconds to minutes.
    if (header.asOnAC()) {
        if (!adapterPower || !(adapterPower->machineWatts > 0)) return Strings::appNowOnAc();
        for (const auto& row : adapterPower->rows)
            if (row.id == groupID)
                return Reading{row.watts, adapterPower->machineWatts, adapterPower->measuredSeconds / 60.0};
        return Strings::appNowNotInSample();
    }
    // On battery the notes are checked in order: no live group, quit, then no positive draw; only
    // then is a Reading returned.
    if (!live) return Strings::appNowNoLive();
    if (!live->isRunning) return Strings::appClosedNote();
    if (!(live->watts > 0)) return Strings::appActivityIdle();
    return Reading{live->watts, consumption.machineWatts(), consumption.horizonMinutes};
}

DSPowerBar AppPage::powerBar(const std::string& appName, const Reading& reading, const LocaleContext& context) {
    using Tone = DSProgressCapsule::Tone;
    using Item = DSBarLegend::Item;
    // The texts use the closed figures while the segments keep the raw watts. For example, with 3
    // W of 10 W the segments are 0.3 and 0.7. If the app reads above the machine, the rest is
    // clamped to 0.
    const auto closed = PowerFormatter::closedBar(reading.appWatts, reading.machineWatts);
    DSPowerBar bar;
    bar.title = Strings::powerNowHead();
    bar.info = Strings::appNowInfo();
    const auto total = PowerFormatter::halfParts(closed.total, context);
    bar.total = total.number;
    bar.totalUnit = total.unit;
    // Segments are set only for a positive machine figure, which avoids dividing by zero;
    // otherwise the bar keeps no segments.
    if (reading.machineWatts > 0)
        bar.segments = {{"app", reading.appWatts / reading.machineWatts, Tone::accent},
                        {"rest", std::max(reading.machineWatts - reading.appWatts, 0.0) / reading.machineWatts,
                         Tone::neutral}};
    const auto app = PowerFormatter::halfParts(closed.part, context);
    const auto rest = PowerFormatter::halfParts(closed.rest, context);
    // The legend texts keep a "%@" placeholder, with the number and the unit passed alongside.
    bar.legend = {Item::toned(Tone::accent, Strings::appNowLegendSelf(appName, "%@"), app.number, app.unit),
                  Item::toned(Tone::neutral, Strings::appNowLegendRest("%@"), rest.number, rest.unit)};
    bar.legendCaption = Strings::batteryDrawCaption(ClockFormatter::measuredSpan(reading.measuredMinutes, context));
    return bar;
}

// Hidden unless the group runs, savings are trusted and a time-to-empty exists; DSPromiseLine then
// chooses between the full promise and the quiet line.
AppPage::PromiseLineKind AppPage::promiseLineKind(bool isRunning, bool savingsTrusted,
                                                  std::optional<double> tteMinutes, std::optional<double> stretch) {
    if (!isRunning) return PromiseLineKind::hidden;
    if (!savingsTrusted || !tteMinutes) return PromiseLineKind::hidden;
    return DSPromiseLine::isWorthShowing(tteMinutes, stretch) ? PromiseLineKind::promise : PromiseLineKind::quiet;
}

// Points without watts are dropped. The rest are split into equal runs of ceil(n/12) points. Each
// column is dated by its first point and holds that run's mean. The ceiling is the largest column
// mean, and every bar is divided by it so the tallest is 1. The average is the plain mean of the
// column means.
AppPage::ChartData AppPage::chartData(const AppHistory& history) {
    std::vector<std::pair<Instant, double>> kept;
    for (const auto& p : history.points)
        if (p.watts) kept.emplace_back(p.date(), *p.watts);
    if (kept.empty()) return {};
    const std::size_t n = kept.size();
    // Worked example: 30 points give runs of 3, so 10 columns. 13 points give runs of 2, so 7
    // columns, with the last holding a single point.
    const std::size_t chunk = std::max<std::size_t>(1, (n + 11) / 12);
    std::vector<std::pair<Instant, double>> chunks;
    for (std::size_t start = 0; start < n; start += chunk) {
        const std::size_t end = std::min(start + chunk, n);
        double sum = 0;
        for (std::size_t i = start; i < end; ++i) sum += kept[i].second;
        chunks.emplace_back(kept[start].first, sum / static_cast<double>(end - start));
    }
    double ceiling = 0;
    double sum = 0;
    for (const auto& c : chunks) {
        ceiling = std::max(ceiling, c.second);
        sum += c.second;
    }
    // A ceiling that is zero, negative, NaN or infinite yields no chart data at all.
    if (!(ceiling > 0) || !std::isfinite(ceiling)) return {};
    ChartData data;
    data.ceilingWatts = ceiling;
    data.averageWatts = sum / static_cast<double>(chunks.size());
    for (const auto& c : chunks) data.bars.push_back({.id = c.first, .apps = c.second / ceiling, .baseline = 0});
    return data;
}

// Rebuilds the same bars as chart. The strict less-than keeps the first bar in history order on a
// tie. Without bars the instant is returned unchanged.
Instant AppPage::bucket(const AppHistory& history, Instant instant) {
    const auto data = chartData(history);
    if (data.bars.empty()) return instant;
    Instant best = data.bars.front().id;
    double bestDistance = std::fabs(best.secondsSince(instant));
    for (const auto& bar : data.bars) {
        const double d = std::fabs(bar.id.secondsSince(instant));
        if (d < bestDistance) {
            best = bar.id;
            bestDistance = d;
        }
    }
    return best;
}

std::string AppPage::peakTitle(const AppHistory& history, const LocaleContext& context) {
    if (!history.peakDate) return Strings::detailPowerOverTimeFlat();
    return Strings::detailPowerOverTime(ClockFormatter::time(*history.peakDate, context));
}

// ChartAverage weighs the history's own average against the bars' mean within the ceiling. The
// value label is added only when it yields watts.
std::optional<DSBarChart> AppPage::chart(const AppHistory& history, const LocaleContext& context) {
    const auto data = chartData(history);
    if (data.bars.empty()) return std::nullopt;
    DSBarChart chart;
    chart.bars = data.bars;
    chart.height = 64;
    chart.showsLegend = false;
    chart.maxColumnWidth = 48;
    if (history.peakDate) chart.peak = bucket(history, *history.peakDate);
    const ChartAverage average(history.avgWatts, data.averageWatts, data.ceilingWatts);
    chart.average = average.fraction;
    if (average.watts) chart.averageValue = DSChartValue::from(PowerFormatter::decimalParts(*average.watts, context));
    chart.ceilingValue = DSChartValue::from(PowerFormatter::decimalParts(data.ceilingWatts, context));
    return chart;
}

// Live processes win whenever there are any. Otherwise the recorded ones are converted and marked
// historical, which gives an empty historical list when both inputs are empty.
AppPage::CompositionSource AppPage::composition(const std::vector<ConsumptionViewModel::Process>& live,
                                                const std::vector<AppHistoryProcess>& history) {
    if (!live.empty()) return {live, false};
    CompositionSource source{{}, true};
    for (const auto& p : history) source.processes.push_back(ConsumptionViewModel::Process::from(p));
    return source;
}

// Sorted by consumed fraction from highest, with name and id as further keys so the order is
// stable. Shares are renormalised to the rows' own total; for example, 0.3 and 0.1 become 0.75 and
// 0.25. The total is floored at 0.0001 so that all-zero input does not divide by zero.
std::vector<AppPage::ProcessRow> AppPage::processRows(const std::vector<ConsumptionViewModel::Process>& processes) {
    using Process = ConsumptionViewModel::Process;
    const auto sorted = sortedDescending(
        processes, [](const Process& p) { return p.consumedFraction; },
        [](const Process& p) -> const std::string& { return p.name; },
        [](const Process& p) -> const std::string& { return p.id; });
    double total = 0;
    for (const auto& p : sorted) total += p.consumedFraction;
    if (!(total > 0.0001)) total = 0.0001;
    std::vector<ProcessRow> rows;
    for (const auto& p : sorted)
        rows.push_back({p.name, p.consumedFraction / total,
                        p.pid >= 1 ? std::optional(Strings::detailProcessPid(p.pid)) : std::nullopt,
                        p.path.empty() ? p.name : p.path});
    return rows;
}

// Nothing is said unless at least one whole minute was both promised and gained. A promise with a
// high bound is shown as a range.
std::optional<std::string> AppPage::promiseCheck(const QuitReceipt& receipt, const LocaleContext& context) {
    if (receipt.promisedMinutes < 1 || receipt.minutesGained < 1) return std::nullopt;
    const std::string promised =
        receipt.promisedMinutesHigh >= 1
            ? ClockFormatter::durationRange(static_cast<double>(receipt.promisedMinutesLow),
                                            static_cast<double>(receipt.promisedMinutesHigh), context)
            : ClockFormatter::duration(static_cast<double>(receipt.promisedMinutes), context);
    return Strings::detailReceiptPromise(promised,
                                         ClockFormatter::duration(static_cast<double>(receipt.minutesGained), context));
}

} // namespace vantorel
