/*
 * Formats the life page's draw bands: a title from the band's watt bounds, a detail of the
 * measured draw and session count, and the full-charge runtime as a duration.
 */
#include "core/viewmodel/BatteryLifeSection.h"

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

// The band computation is left to BatteryLife, with the stored sessions and pack energy.
std::vector<BatteryLife::Band> BatteryLifeSection::bands() const { return BatteryLife::bands(sessions, packWh); }

std::string BatteryLifeSection::bandTitle(const BatteryLife::Band& band, const LocaleContext& context) {
    // A band without an upper bound is the open top band.
    if (!band.toWatts) return Strings::statsLifeBandOver(PowerFormatter::wattsWhole(band.fromWatts, context));
    const auto upper = PowerFormatter::wattsWhole(*band.toWatts, context);
    // Only a lower bound above 0 gives a range; a band starting at 0 reads as under its upper
    // bound.
    if (band.fromWatts > 0) {
        return Strings::statsLifeBandRange(PowerFormatter::wattsWhole(band.fromWatts, context), upper);
    }
    return Strings::statsLifeBandUnder(upper);
}

std::string BatteryLifeSection::bandDetail(const BatteryLife::Band& band, const LocaleContext& context) {
    const auto watts = PowerFormatter::wattsWhole(band.measuredWatts, context);
    // A single session takes the singular text.
    if (band.sessions == 1) return Strings::statsLifeBandDetailOne(watts);
    return Strings::statsLifeBandDetail(watts, band.sessions);
}

std::string BatteryLifeSection::bandValue(const BatteryLife::Band& band, const LocaleContext& context) {
    return ClockFormatter::duration(band.fullChargeMinutes, context);
}

} // namespace vantorel
