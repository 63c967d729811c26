#pragma once

#include <optional>

#include "core/domain/BatteryHealthSample.h"

namespace vantorel {

struct BatteryWear {
    // Health never rises from one month to the next on the same battery: a
    // higher percentage is held at the previous sample's, unless the cycle
    // count fell (a replaced battery).
    static BatteryHealthSample clamped(const BatteryHealthSample& sample,
                                       const std::optional<BatteryHealthSample>& previous) {
        if (!previous || !(sample.healthPercent > previous->healthPercent)) return sample;
        if (sample.cycleCount && previous->cycleCount && *sample.cycleCount < *previous->cycleCount) return sample;
        BatteryHealthSample held = sample;
        held.healthPercent = previous->healthPercent;
        return held;
    }
};

} // namespace vantorel
