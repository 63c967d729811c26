#pragma once

#include <optional>
#include <string>

#include "core/sensors/BatteryBiography.h"

namespace vantorel {

// The resource page: the share of the rated charge cycles already used.
struct BatteryResourceSection {
    BatteryBiography biography{};

    // Plain digits of the cycle count and of the rated count.
    std::optional<std::string> done() const;
    std::optional<std::string> design() const;
    // Cycles over rated cycles, not capped; absent without a rated count above 0.
    std::optional<double> fraction() const;
    // The capsule's fill: the fraction capped at 1.
    std::optional<double> progress() const;
    // "1200 of 1000 cycles"; present whenever both counts are known, even a
    // rated count of 0 that draws no section.
    std::optional<std::string> rowValue() const;
};

} // namespace vantorel
