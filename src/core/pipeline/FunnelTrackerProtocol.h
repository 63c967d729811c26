#pragma once

#include "core/support/Instant.h"

namespace vantorel {

// The product notes the measuring loop hands to the usage analytics. Neither
// blocks nor reports an error.
class FunnelTrackerProtocol {
public:
    virtual ~FunnelTrackerProtocol() = default;
    // Counts the day of `now` as a day on battery.
    virtual void noteBatteryDay(Instant now) = 0;
    // Acts only the first time per installation.
    virtual void noteFirstMeasurement(Instant now) = 0;
};

} // namespace vantorel
