/*
 * Derives the charge-bands texts from the battery's histogram, when one exists. isHigh drives both
 * the headline and the cause.
 */
#include "core/viewmodel/BatteryChargeBandSection.h"

#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

// False without a histogram, so the low texts are used then.
bool BatteryChargeBandSection::isHigh() const { return histogram() && histogram()->topBandShare() > 0.5; }

// The band hours are distributed into whole percents, and the last share is taken as the top
// band's. Nothing is returned for an empty distribution.
std::optional<std::string> BatteryChargeBandSection::shareText() const {
    if (!histogram()) return std::nullopt;
    const auto shares = ShareFormatter::distributed(histogram()->bandHours);
    if (shares.empty()) return std::nullopt;
    return shares.back();
}

std::optional<std::string> BatteryChargeBandSection::rowValue() const {
    const auto share = shareText();
    if (!share) return std::nullopt;
    return Strings::statsBatteryValueBands(*share);
}

std::string BatteryChargeBandSection::headline() const {
    return isHigh() ? Strings::statsBatteryBandsHeadlineHigh() : Strings::statsBatteryBandsHeadlineLow();
}

std::string BatteryChargeBandSection::cause() const {
    return isHigh() ? Strings::statsBatteryBandsCauseHigh() : Strings::statsBatteryBandsCauseLow();
}

} // namespace vantorel
