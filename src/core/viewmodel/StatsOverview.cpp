/*
 * Turns the model's buckets, consumption lists and journal sessions into the values the statistics
 * window shows. The chart bars and the scale both rest on the peak bucket power, and without a
 * positive peak they are empty or absent. The shown consumption list falls back from the chosen
 * bucket to the scope to the popover. The period functions keep the sessions from the period's
 * start before totalling them.
 */
#include "core/viewmodel/StatsOverview.h"

#include <algorithm>

#include "core/design/ClockFormatter.h"
#include "core/domain/CollectionExtensions.h"

namespace vantorel {
namespace {

// Buckets come from a span cut into at most a dozen; a gap wider than this
// is not a gap of that grid.
constexpr int kMaxEmptyColumns = 48;

std::optional<double> peak(const std::vector<StatsBucket>& buckets) {
    if (buckets.empty()) return std::nullopt;
    double top = buckets.front().watts();
    for (const auto& b : buckets) top = std::max(top, b.watts());
    // The negated test also rejects NaN, so callers never divide by a zero, negative or NaN peak.
    if (!(top > 0)) return std::nullopt;
    return top;
}

} // namespace

std::vector<DSBarChart::Bar> StatsOverview::overviewBars(const std::vector<StatsBucket>& buckets) {
    const auto top = peak(buckets);
    if (!top) return {};
    std::vector<DSBarChart::Bar> bars;
    bars.reserve(buckets.size());
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const auto& b = buckets[i];
        // A stretch without a kept bucket stays on the grid as an empty
        // column, so the columns and the time axis under them stay even.
        if (i > 0) {
            const auto& before = buckets[i - 1];
            // The grid step is the previous bucket's own width, and empty columns start at its
            // end. For example, a bucket from 10:00 to 10:15 followed by one at 11:00 adds empty
            // columns at 10:15, 10:30 and 10:45. A zero width or the column cap stops the loop, so
            // a bad bucket cannot make it run without end.
            const double width = before.end.secondsSince(before.id);
            int added = 0;
            for (Instant at = before.end; width > 0 && at < b.id && added < kMaxEmptyColumns;
                 at = at.addingSeconds(width), ++added)
                bars.push_back(DSBarChart::Bar{.id = at});
        }
        // Both parts share the peak as their unit. For example, 8 W in all with 6 W from
        // applications and a 10 W peak gives apps 0.6 and baseline 0.2. The baseline is clamped at
        // zero when the application watts exceed the total.
        bars.push_back(DSBarChart::Bar{.id = b.id,
                                       .apps = b.appWatts() / *top,
                                       .baseline = std::max(0.0, b.watts() - b.appWatts()) / *top});
    }
    return bars;
}

std::optional<OverviewScale> StatsOverview::overviewScale(const std::vector<StatsBucket>& buckets) {
    const auto top = peak(buckets);
    if (!top) return std::nullopt;
    double seconds = 0, energy = 0;
    for (const auto& b : buckets) {
        seconds += b.measuredSeconds;
        energy += b.totalWh();
    }
    // The average is total energy over total measured hours, so longer buckets weigh more. For
    // example, 2700 s and 3 Wh give 0.75 h and 4 W.
    const double hours = seconds / 3600;
    if (!(hours > 0)) return std::nullopt;
    return OverviewScale{*top, energy / hours};
}

std::string StatsOverview::bucketRangeLabel(const std::vector<StatsBucket>& buckets, Instant date,
                                            const LocaleContext& context) {
    // The first bucket whose start matches gives the range; an empty column's instant falls
    // through to a single time.
    for (const auto& b : buckets)
        if (b.id == date) return ClockFormatter::time(b.id, context) + "\u2013" + ClockFormatter::time(b.end, context);
    return ClockFormatter::time(date, context);
}

bool StatsOverview::hasBucket(const std::vector<StatsBucket>& buckets, Instant date) {
    return std::any_of(buckets.begin(), buckets.end(), [date](const StatsBucket& b) { return b.id == date; });
}

PeriodConsumption StatsOverview::windowConsumption(const std::optional<ConsumptionViewModel>& bucket,
                                                   const std::optional<ConsumptionViewModel>& stats,
                                                   const ConsumptionViewModel& popover) {
    // A chosen bucket's list wins even over a scope list that is present.
    if (bucket) return bucket->asPeriod();
    return periodConsumption(stats, popover);
}

PeriodConsumption StatsOverview::periodConsumption(const std::optional<ConsumptionViewModel>& stats,
                                                   const ConsumptionViewModel& popover) {
    return stats ? stats->asPeriod() : popover.asPeriod();
}

std::vector<PeriodConsumption::Group> StatsOverview::overviewGroups(const PeriodConsumption& window) {
    using Group = PeriodConsumption::Group;
    std::vector<Group> apps;
    for (const auto& g : window.groups)
        if (!g.isBaseline()) apps.push_back(g);
    // Ties in share are broken by name and then by id, so equal shares keep a stable order between
    // refreshes.
    return sortedDescending(
        apps, [](const Group& g) { return g.consumedFraction; },
        [](const Group& g) -> const std::string& { return g.name; },
        [](const Group& g) -> const std::string& { return g.id; });
}

std::vector<SessionSummary> StatsOverview::sessionsInPeriod(const std::vector<SessionSummary>& sessions,
                                                            StatsPeriod period, Instant now) {
    const auto start = period.start(now);
    // A period without a start bounds nothing, and every session is returned unchanged.
    if (!start) return sessions;
    std::vector<SessionSummary> out;
    for (const auto& s : sessions)
        if (s.startedAt >= *start) out.push_back(s);
    return out;
}

PeriodTotals StatsOverview::periodTotals(const std::vector<SessionSummary>& sessions,
                                         std::optional<Instant> sessionsSince, StatsPeriod period, Instant now) {
    return PeriodTotals::make(sessionsInPeriod(sessions, period, now), period.days(sessionsSince, now));
}

std::optional<AppPeriodHistory> StatsOverview::selectedPeriodApp(const std::optional<std::string>& name,
                                                                 const std::vector<SessionSummary>& sessions,
                                                                 std::optional<Instant> sessionsSince,
                                                                 StatsPeriod period, Instant now) {
    if (!name) return std::nullopt;
    std::optional<std::string> icon;
    // The icon comes from the first totals row with that name; if no row matches, the history is
    // still built without an icon.
    for (const auto& app : periodTotals(sessions, sessionsSince, period, now).apps)
        if (app.name == *name) {
            icon = app.iconPath;
            break;
        }
    return AppPeriodHistory::make(*name, icon, sessionsInPeriod(sessions, period, now));
}

} // namespace vantorel
