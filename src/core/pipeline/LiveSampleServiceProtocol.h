#pragma once

#include "core/support/Instant.h"

namespace vantorel {

// The holder of the live figures the views read. Called on the main thread.
class LiveSampleServiceProtocol {
public:
    virtual ~LiveSampleServiceProtocol() = default;
    virtual void clear() = 0;
    virtual void noteWatcherArrived(Instant at) = 0;
};

} // namespace vantorel
