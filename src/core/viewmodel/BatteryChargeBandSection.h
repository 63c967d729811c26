#pragma once

#include <optional>
#include <string>

#include "core/domain/ChargeHistogram.h"
#include "core/platform/linux/ChargeLimitAvailability.h"
#include "core/sensors/BatteryBiography.h"

namespace vantorel {

// The charge-bands page: how the battery's working life divides over four
// charge levels, as the controller counts it. Draws nothing without that
// count, which Linux batteries do not keep.
struct BatteryChargeBandSection {
    BatteryBiography biography{};
    bool canLimitCharge = ChargeLimitAvailability::isSupported();

    const std::optional<ChargeHistogram>& histogram() const { return biography.chargeHistogram; }
    bool isEmpty() const { return !histogram(); }
    // More than half of the hours in the top band.
    bool isHigh() const;
    // The top band's whole-percent share of a distribution summing to 100.
    std::optional<std::string> shareText() const;
    std::optional<std::string> rowValue() const;
    std::string headline() const;
    std::string cause() const;
    // The charge-limit link, only for a battery that sat mostly full and
    // accepts a limit.
    bool showsChargeLimit() const { return isHigh() && canLimitCharge; }
};

} // namespace vantorel
