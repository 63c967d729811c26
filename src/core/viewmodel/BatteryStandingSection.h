#pragma once

#include <optional>
#include <string>

#include "core/analysis/WearComparison.h"
#include "core/sensors/BatteryBiography.h"

namespace vantorel {

// The standing page: this battery's nameplate health against machines of
// the same cycle count, pooled over every chip.
struct BatteryStandingSection {
    BatteryBiography biography{};

    // Absent without a nameplate health, without a cycle count, or outside
    // the reference table.
    std::optional<WearComparison> comparison() const;
    std::optional<std::string> rowValue() const;
    // "From 412 machines of the same mileage their owners reported".
    std::optional<std::string> denominator() const;
    // The comparison's health as a percent ("90%").
    std::optional<std::string> yours() const;
};

} // namespace vantorel
