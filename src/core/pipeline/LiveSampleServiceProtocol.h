#pragma once

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/LiveShares.h"
#include "core/support/Instant.h"

namespace vantorel {

// The holder of the live figures the views read. Called on the main thread.
class LiveSampleServiceProtocol {
public:
    virtual ~LiveSampleServiceProtocol() = default;
    virtual void noteWatcherArrived(Instant at) = 0;
    // Publishing one figure withdraws the other.
    virtual void update(const ACPowerBreakdown& breakdown, Instant at) = 0;
    virtual void update(const LiveShares& liveShares, Instant at) = 0;
    virtual void clear() = 0;
};

} // namespace vantorel
