#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/AppPeriodHistory.h"
#include "core/analysis/PeriodTotals.h"
#include "core/analysis/StatsPeriod.h"
#include "core/design/DSBarChart.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/OverviewScale.h"
#include "core/viewmodel/PeriodConsumption.h"
#include "core/viewmodel/StatsBucket.h"

namespace vantorel {

// The statistics window's derived values: the overview chart over the
// buckets, the bucket's time range, the application rows beside the chart,
// which consumption list is shown, and the history page's period values.
// Pure functions of the model's current values; nothing is stored.
struct StatsOverview {
    // One bar per bucket, scaled so the tallest reaches 1, and an empty bar
    // for each step of the grid between them that kept no bucket; empty
    // without a positive peak.
    static std::vector<DSBarChart::Bar> overviewBars(const std::vector<StatsBucket>& buckets);
    // Absent without a positive peak or measured time. The average is
    // weighted by measured time.
    static std::optional<OverviewScale> overviewScale(const std::vector<StatsBucket>& buckets);
    // Whether a kept bucket starts at `date` (an empty column has none).
    static bool hasBucket(const std::vector<StatsBucket>& buckets, Instant date);
    // "start–end" of the bucket that starts at `date`, else the time alone.
    static std::string bucketRangeLabel(const std::vector<StatsBucket>& buckets, Instant date,
                                        const LocaleContext& context = LocaleContext::current());

    // The chosen bucket's list, else the scope's, else the popover's.
    static PeriodConsumption windowConsumption(const std::optional<ConsumptionViewModel>& bucket,
                                               const std::optional<ConsumptionViewModel>& stats,
                                               const ConsumptionViewModel& popover);
    // The scope's list, else the popover's; a chosen bucket does not count.
    static PeriodConsumption periodConsumption(const std::optional<ConsumptionViewModel>& stats,
                                               const ConsumptionViewModel& popover);
    // The application rows of the window's list: no hardware, system or
    // unattributed row; the largest share first, then by name, then by id.
    static std::vector<PeriodConsumption::Group> overviewGroups(const PeriodConsumption& window);

    // The journal's sessions that started within the period, in its order.
    static std::vector<SessionSummary> sessionsInPeriod(const std::vector<SessionSummary>& sessions,
                                                        StatsPeriod period, Instant now);
    // The period's totals; the day count follows the first stored session.
    static PeriodTotals periodTotals(const std::vector<SessionSummary>& sessions,
                                     std::optional<Instant> sessionsSince, StatsPeriod period, Instant now);
    // The open application's history across the period's sessions.
    static std::optional<AppPeriodHistory> selectedPeriodApp(const std::optional<std::string>& name,
                                                             const std::vector<SessionSummary>& sessions,
                                                             std::optional<Instant> sessionsSince,
                                                             StatsPeriod period, Instant now);
};

} // namespace vantorel
