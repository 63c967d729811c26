/*
 * Produces the three totals tiles in fixed order, each read from one PeriodTotals: time on
 * battery, charge spent in full charges, and per-day averages. Where RoundedText yields nothing,
 * the tile shows its no-value text instead of a figure.
 */
#include "core/viewmodel/PeriodTotalsSection.h"

#include <string>

#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/RoundedText.h"

namespace vantorel {

std::vector<TileContent> PeriodTotalsSection::tiles(const PeriodTotals& totals, const LocaleContext& context) {
    std::vector<TileContent> out;
    out.push_back({Strings::statsTotalOnBattery(), ClockFormatter::duration(totals.measuredSeconds / 60.0, context),
                   std::nullopt, Strings::statsTotalOnBatteryDetail(totals.sessionCount)});
    // Plain digits: no grouping, no locale.
    const auto full = RoundedText::whole(totals.fullCharges());
    // When the full-charge count has no whole value, the tile shows the no-value text and drops
    // the unit, so a unit is never paired with the placeholder.
    out.push_back({Strings::statsTotalSpent(), full ? std::to_string(*full) : std::string(RoundedText::noValue),
                   full ? std::optional(Strings::statsTotalSpentUnit(*full)) : std::nullopt,
                   RoundedText::of(totals.chargeDropPoints,
                                   [](std::int64_t p) { return Strings::statsTotalSpentDetail(p); })});
    // hoursPerDay is in hours while the formatter takes minutes, hence the factor of 60.
    out.push_back({Strings::statsTotalPerDay(), ClockFormatter::duration(totals.hoursPerDay() * 60.0, context),
                   std::nullopt, RoundedText::of(totals.chargePointsPerDay(), [](std::int64_t p) {
                       return Strings::statsTotalPerDayDetail(p);
                   })});
    return out;
}

} // namespace vantorel
