#pragma once

#include <cstdint>

#include "core/support/Instant.h"
#include "core/support/Uuid.h"

namespace vantorel {

// One full sample of the per-process sampler as a whole. Invariants with its
// list of ProcessUsageSnapshot: same snapshotID and timestamp everywhere,
// activityNJ = Σ energyNJ, coalitionRemainderNJ ≤ activityNJ.
struct SystemUsageSnapshot {
    Uuid id{};
    Uuid snapshotID{};
    Instant timestamp{};
    std::uint64_t activityNJ = 0;
    std::uint64_t coalitionRemainderNJ = 0;
    bool coalitionMeasured = false;
};

} // namespace vantorel
