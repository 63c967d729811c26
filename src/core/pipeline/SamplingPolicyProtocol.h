#pragma once

#include <optional>

#include "core/support/Clock.h"

namespace vantorel {

// Says when a full sample on battery is due. Instants are readings of the
// clock that counts through sleep (Clock::elapsed), so a wall clock set back
// cannot stall sampling.
class SamplingPolicyProtocol {
public:
    virtual ~SamplingPolicyProtocol() = default;
    // recentWatts: load above the idle floor, absent when the reading gives none.
    virtual bool shouldCollect(Duration now, std::optional<double> recentWatts) const = 0;
    virtual void markCollected(Duration at) = 0;
    virtual void reset() = 0;
};

} // namespace vantorel
