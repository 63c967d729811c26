#pragma once

#include <vector>

#include "core/domain/GroupEnergyImpact.h"
#include "core/domain/ProcessEnergyImpact.h"

namespace vantorel {

// Folds per-process energy into application groups. Stateless; callable from
// any thread at the same time.
class EnergyImpactGroupingServiceProtocol {
public:
    virtual ~EnergyImpactGroupingServiceProtocol() = default;
    // One group per distinct key, in no defined order; callers sort.
    virtual std::vector<GroupEnergyImpact> group(const std::vector<ProcessEnergyImpact>& consumers) const = 0;
};

} // namespace vantorel
