/*
 * Filters the journal's sessions by length and recency, keeping their order.
 */
#include "core/analysis/SessionFeed.h"

namespace vantorel {

std::vector<SessionSummary> SessionFeed::visible(const std::vector<SessionSummary>& sessions, Instant now) {
    std::vector<SessionSummary> kept;
    for (const auto& s : sessions) {
        // Measured seconds win when positive. Example: 4 measured minutes that ended 10 minutes
        // ago is dropped.
        const double duration = s.measuredSeconds > 0 ? s.measuredSeconds : s.endedAt.secondsSince(s.startedAt);
        if (duration / 60 >= 5 || now.secondsSince(s.endedAt) < 180 || now.secondsSince(s.startedAt) / 60 < 5)
            kept.push_back(s);
    }
    return kept;
}

} // namespace vantorel
