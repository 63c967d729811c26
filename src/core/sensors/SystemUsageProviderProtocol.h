#pragma once

#include <optional>
#include <vector>

#include "core/domain/ProcessUsageSnapshot.h"
#include "core/domain/SystemUsageSnapshot.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"

namespace vantorel {

// The per-process sampler as the measuring loop sees it.
class SystemUsageProviderProtocol {
public:
    struct Fetch {
        SystemUsageSnapshot usage;
        std::vector<ProcessUsageSnapshot> processes;
        double interval = 0;  // seconds since the previous sample
    };

    virtual ~SystemUsageProviderProtocol() = default;
    // One sample at `with`; nothing when it only laid the baseline.
    virtual std::optional<Fetch> fetch(Instant with, Uuid snapshotID) = 0;
    // Forgets the baseline: the next fetch only lays a new one.
    virtual void reset() = 0;
};

} // namespace vantorel
