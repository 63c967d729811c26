#pragma once

#include <optional>
#include <string>

namespace vantorel {

// One part of a row's breakdown.
struct EnergyBreakdownItem {
    std::string id{};
    std::string name{};
    double consumedWh = 0;
    double consumedPct = 0;
    double watts = 0;
    std::optional<std::string> note{};

    bool operator==(const EnergyBreakdownItem&) const = default;
};

} // namespace vantorel
