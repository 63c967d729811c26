#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

    // The healthPercent of clamped(sample, previous).
    static double displayedPercent(const BatteryHealthSample& sample, const std::optional<BatteryHealthSample>& previous);
    // Whole 30-day months between the earliest and the latest sample, halves away from zero.
    static std::int64_t monthsSpanned(const std::vector<BatteryHealthSample>& samples);
    // Whether the samples span at least that many 30-day months, unrounded.
    static bool spansEnoughForTrend(const std::vector<BatteryHealthSample>& samples, double minimumMonths);
};

} // namespace vantorel
