/*
 * Cuts the breakdown's app rows to the visible limit and sums what the cut leaves into a closing
 * row. It also formats each row's time-back caption.
 */
#include "core/viewmodel/PopoverAppListRows.h"

#include <algorithm>
#include <cmath>

#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

PopoverAppListRows PopoverAppListRows::make(const PopoverBreakdown& b) {
    PopoverAppListRows list;
    const std::size_t shown = std::min(b.appRows.size(), visibleLimit);
    list.visible.assign(b.appRows.begin(), b.appRows.begin() + static_cast<std::ptrdiff_t>(shown));
    double listed = 0;
    // Rows are summed after rounding on the breakdown's scale. E.g. on the half scale, a pool of
    // 7.3 rounds to 7.5 and rows of 3.2 and 2.9 round to 3.0 each, leaving 1.5 for the others.
    for (const auto& row : list.visible) listed += PopoverBreakdown::rounded(b.scale, row.watts);
    list.othersWatts = std::max(PopoverBreakdown::rounded(b.scale, b.poolWatts) - listed, 0.0);
    // The closing row appears when watts are left over or when rows were cut, even if the cut rows
    // round to 0.
    list.hasClosingRow = list.othersWatts > 0 || shown < b.appRows.size();
    list.closingTitle = Strings::popoverAllApps(b.totalAppCount);
    return list;
}

std::optional<std::string> PopoverAppListRows::givesBack(const PopoverBreakdown::Row& row) {
    if (!row.minutesBack) return std::nullopt;
    const double m = *row.minutesBack;
    // NaN, infinity or anything under a minute prints a dash instead of a duration.
    if (!std::isfinite(m) || m < 1) return std::string("—");
    return Strings::rowGivesBack(ClockFormatter::duration(m));
}

} // namespace vantorel
