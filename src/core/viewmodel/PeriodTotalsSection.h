#pragma once

#include <vector>

#include "core/analysis/PeriodTotals.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/TileContent.h"

namespace vantorel {

// The history period's three tiles: time on battery, charge used in full
// charges, and the daily average of both.
struct PeriodTotalsSection {
    static std::vector<TileContent> tiles(const PeriodTotals& totals,
                                          const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
