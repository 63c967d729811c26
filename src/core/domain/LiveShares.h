#pragma once

#include <cstdint>
#include <vector>

#include "core/domain/LiveGroupShare.h"

namespace vantorel {

// The live split of measured energy among application groups.
struct LiveShares {
    std::vector<LiveGroupShare> items{};
    std::int64_t totalGroups = 0;
    double poolFraction = 0;     // part of the machine's power the shares divide
    double measuredSeconds = 0;

    static LiveShares empty() { return LiveShares{}; }
    bool isEmpty() const { return items.empty(); }

    bool operator==(const LiveShares&) const = default;
};

} // namespace vantorel
