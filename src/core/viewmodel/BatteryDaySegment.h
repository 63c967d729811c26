#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/ChargeSeries.h"
#include "core/design/DSChartLegend.h"
#include "core/design/DSLineChart.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The "24 hours" view of the discharge page: the charge curve of the last
// day, its lowest point and how much of the day was measured.
struct BatteryDaySegment {
    using Range = std::pair<Instant, Instant>;

    static constexpr double spanSeconds = 86'400;

    std::optional<ChargeSeries> series{};
    Instant now{};

    // 100 % and 0 % labelled, 50 % a bare line.
    static const std::vector<DSLineChart::GridLine>& chargeGrid();

    // now − 24 h to now; absent without a series or without segments.
    std::optional<Range> range() const;
    bool isEmpty() const { return !range(); }
    std::optional<std::string> lowestText() const;
    std::optional<std::string> measuredText(const LocaleContext& context = LocaleContext::current()) const;
    std::string headline() const;
    std::string denominator(const LocaleContext& context = LocaleContext::current()) const;
    static DSLineChart::Segment chartSegment(const ChargeSeries::Segment& segment);
    // Every six hours on 0, 6, 12 or 18 o'clock, the last dropped when it
    // stands less than two hours before the end.
    static std::vector<DSLineChart::Tick> ticks(const Range& range,
                                                const LocaleContext& context = LocaleContext::current());
    // The clock time of the start, with "Yesterday" or the day when the range
    // began on an earlier day; `today` is the system clock's present.
    static std::string startLabel(const Range& range, Instant today,
                                  const LocaleContext& context = LocaleContext::current());
    // Plugged-in stretches as an area, the line on battery as a line.
    static DSChartLegend legend();
    std::optional<DSLineChart> chart(const LocaleContext& context = LocaleContext::current()) const;
};

} // namespace vantorel
