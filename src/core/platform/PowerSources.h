#pragma once

#include <optional>

#include "core/support/PropertyValue.h"

namespace vantorel {

// The system's view of where power comes from.
class PowerSources {
public:
    // Values of timeRemainingEstimate() that are not a duration.
    static constexpr double kTimeRemainingUnknown = -1.0;
    static constexpr double kTimeRemainingUnlimited = -2.0;

    virtual ~PowerSources() = default;
    // The description of the first power source: "Power Source State" (text,
    // "Battery Power" or "AC Power") and "Time to Full Charge" (minutes) when
    // known. Empty when there is no power source.
    virtual PropertyDictionary sourceDescription() const = 0;
    // Seconds left on battery; kTimeRemainingUnknown while it cannot be told,
    // kTimeRemainingUnlimited on external power.
    virtual double timeRemainingEstimate() const = 0;
    // The connected external adapter: "Name", "Watts" (integer), optionally
    // "Manufacturer", and the USB-PD profile list "UsbHvcMenu" (entries with
    // "Index", "MaxVoltage" in mV, "MaxCurrent" in mA) with the active
    // profile's "UsbHvcHvcIndex". Nothing when no adapter is connected.
    virtual std::optional<PropertyDictionary> externalAdapterDetails() const = 0;
};

} // namespace vantorel
