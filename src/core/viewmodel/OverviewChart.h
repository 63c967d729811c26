#pragma once

#include <optional>
#include <vector>

#include "core/design/DSBarChart.h"
#include "core/domain/SessionSummary.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/OverviewScale.h"

namespace vantorel {

// The session tab's bucket chart: the bars as the view model scales them,
// the average line (the session's own average when there is a session, else
// the buckets') and the ceiling value. Pure; the widget only draws it.
struct OverviewChart {
    static constexpr double maxColumnWidth = 48;

    // The average the line stands for: the session's watts, else the
    // buckets' average; absent with neither.
    static std::optional<double> averageWatts(const std::optional<SessionSummary>& session,
                                              const std::optional<OverviewScale>& scale);
    // Absent without bars.
    static std::optional<DSBarChart> chart(const std::vector<DSBarChart::Bar>& bars,
                                           const std::optional<OverviewScale>& scale,
                                           const std::optional<SessionSummary>& session,
                                           std::optional<Instant> selection,
                                           const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
