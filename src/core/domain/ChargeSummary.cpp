/*
 * Picks, from stored mains stretches, the one that overlaps a query interval and gained the most
 * charge.
 */
#include "core/domain/ChargeSummary.h"

namespace vantorel {

std::optional<ChargeSummary> ChargeSummary::covering(Instant from, Instant to, const std::vector<ChargeSummary>& in) {
    const ChargeSummary* best = nullptr;
    double bestGain = 0;
    for (const auto& s : in) {
        if (!(s.startedAt < to && s.endedAt > from)) continue;
        const double gain = s.chargeGainPercent().value_or(0.0);
        // The strict > keeps the first in input order on ties. Summaries without a gain count as
        // 0, so if nothing gained, the first overlapping one is returned.
        if (!best || gain > bestGain) {
            best = &s;
            bestGain = gain;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

} // namespace vantorel
