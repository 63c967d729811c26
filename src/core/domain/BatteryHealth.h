#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// Capacity, cycles, temperature and a condition text of the battery.
struct BatteryHealth {
    double maxCapacityPercent = 0;              // full-charge vs design, floored, at most 100
    std::optional<std::int64_t> cycleCount{};
    std::optional<double> temperatureCelsius{};   // only within 0…80 °C
    std::string conditionLabel{};
    std::string conditionBasis{};

    bool operator==(const BatteryHealth&) const = default;
};

} // namespace vantorel
