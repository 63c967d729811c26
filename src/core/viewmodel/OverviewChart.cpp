/*
 * Builds the session tab's bar chart from the bars, the scale and the optional session. Without
 * bars there is no chart, and the average line is placed as a fraction of the peak.
 */
#include "core/viewmodel/OverviewChart.h"

#include <algorithm>
#include <cmath>

#include "core/design/PowerFormatter.h"

namespace vantorel {

std::optional<double> OverviewChart::averageWatts(const std::optional<SessionSummary>& session,
                                                  const std::optional<OverviewScale>& scale) {
    // A session's own 0 W stays 0 W: it does not fall back to the buckets.
    if (session) return session->averageWatts();
    if (scale) return scale->averageWatts;
    return std::nullopt;
}

std::optional<DSBarChart> OverviewChart::chart(const std::vector<DSBarChart::Bar>& bars,
                                               const std::optional<OverviewScale>& scale,
                                               const std::optional<SessionSummary>& session,
                                               std::optional<Instant> selection, const LocaleContext& context) {
    if (bars.empty()) return std::nullopt;
    DSBarChart chart;
    chart.bars = bars;
    chart.selection = selection;
    chart.maxColumnWidth = maxColumnWidth;
    const auto average = averageWatts(session, scale);
    // The line's position is the average over the peak, clamped to 0…1. For example, 6 W against a
    // 12 W peak sits at 0.5, and 15 W sits at 1. A non-positive peak or a non-finite ratio leaves
    // the position unset.
    if (average && scale && scale->peakWatts > 0) {
        const double position = *average / scale->peakWatts;
        if (std::isfinite(position)) chart.average = std::clamp(position, 0.0, 1.0);
    }
    // Labels are set apart from the line, so a session average keeps its label even without a
    // scale.
    if (average) chart.averageValue = DSChartValue::from(PowerFormatter::decimalParts(*average, context));
    if (scale) chart.ceilingValue = DSChartValue::from(PowerFormatter::decimalParts(scale->peakWatts, context));
    return chart;
}

} // namespace vantorel
