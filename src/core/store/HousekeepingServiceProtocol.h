#pragma once

#include "core/support/Instant.h"

namespace vantorel {

// What the measuring loop calls on every tick; the service decides when to act.
class HousekeepingServiceProtocol {
public:
    virtual ~HousekeepingServiceProtocol() = default;
    virtual void cleanup(Instant date) = 0;
};

} // namespace vantorel
