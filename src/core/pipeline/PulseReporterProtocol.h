#pragma once

#include "core/support/Instant.h"

namespace vantorel {

// The weekly usage pulse; decides by itself whether a report is due.
// Called on the main thread.
class PulseReporterProtocol {
public:
    virtual ~PulseReporterProtocol() = default;
    virtual void reportIfDue(Instant now) = 0;
};

} // namespace vantorel
