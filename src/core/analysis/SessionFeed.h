#pragma once

#include <vector>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"

namespace vantorel {

// The battery sessions worth showing in the journal.
struct SessionFeed {
    // Keeps, in the given order, sessions of at least 5 minutes, sessions
    // still running (ended under 180 s ago) and sessions started under 5
    // minutes ago.
    static std::vector<SessionSummary> visible(const std::vector<SessionSummary>& sessions, Instant now);
};

} // namespace vantorel
