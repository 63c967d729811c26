#pragma once

#include "core/pipeline/FunnelTrackerProtocol.h"

namespace vantorel {

// Notes nothing: the program sends no usage events until analytics exists.
class InertFunnelTracker final : public FunnelTrackerProtocol {
public:
    void noteBatteryDay(Instant) override {}
    void noteFirstMeasurement(Instant) override {}
};

} // namespace vantorel
