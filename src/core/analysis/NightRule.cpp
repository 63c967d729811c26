/*
 * Passes a gap's start and end to NightSummary, so the night rules run over the interval the gap
 * spans. The vector overloads sort the episodes again on every call. The Episodes overloads reuse
 * a list sorted once, which pays off when many gaps are tested.
 */
#include "core/analysis/NightRule.h"

namespace vantorel {

std::optional<NightSummary> NightRule::night(const SessionGap& gap, const std::vector<SleepEpisode>& episodes) {
    return NightSummary::make(episodes, gap.startedAt, gap.endedAt);
}

std::optional<NightSummary> NightRule::night(const SessionGap& gap, const NightSummary::Episodes& episodes) {
    return NightSummary::make(episodes, gap.startedAt, gap.endedAt);
}

std::optional<double> NightRule::measuredNight(const SessionGap& gap, const std::vector<SleepEpisode>& episodes) {
    return NightSummary::measuredNight(episodes, gap.startedAt, gap.endedAt);
}

std::optional<double> NightRule::measuredNight(const SessionGap& gap, const NightSummary::Episodes& episodes) {
    return NightSummary::measuredNight(episodes, gap.startedAt, gap.endedAt);
}

} // namespace vantorel
