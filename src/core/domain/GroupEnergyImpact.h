#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/ProcessEnergyImpact.h"
#include "core/support/Instant.h"

namespace vantorel {

// One application group's energy within one measurement.
struct GroupEnergyImpact {
    std::string id{};
    Instant timestamp{};
    std::string name{};
    double energy = 0;                 // sum of its processes' energy
    double estimatedMinutesSaved = 0;
    bool isSystem = false;
    std::optional<std::string> appBundlePath{};
    std::vector<ProcessEnergyImpact> processEnergyImpacts{};

    bool operator==(const GroupEnergyImpact&) const = default;
};

} // namespace vantorel
