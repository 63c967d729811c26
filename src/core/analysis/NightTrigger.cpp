/*
 * Chooses the night for the morning report. Each gap first gets a cheap time test, and only gaps
 * that pass it get the sleep measurement. The sorted episode list is built on first need and
 * shared across gaps.
 */
#include "core/analysis/NightTrigger.h"

#include "core/analysis/NightRule.h"

namespace vantorel {

bool NightTrigger::couldBeNight(Instant from, Instant to, Instant now) {
    // 7,200 seconds is two hours and 18,000 is five hours. A gap ending after now gives a negative
    // distance and passes the first test.
    return now.secondsSince(to) <= 7'200 && to.secondsSince(from) >= 18'000;
}

std::optional<NightTrigger::Reason> NightTrigger::reason(const SessionGap& gap,
                                                         const NightSummary::Episodes& episodes) {
    auto slept = NightRule::measuredNight(gap, episodes);
    // At least 18,000 seconds (five hours) of measured sleep is required. A night that qualifies
    // but has no scheduled wake still returns a Reason, with no summary.
    if (!slept || !(*slept >= 18'000)) return std::nullopt;
    return Reason{gap, NightRule::night(gap, episodes), *slept};
}

std::optional<NightTrigger::Reason> NightTrigger::reason(const SessionGap& gap,
                                                         const std::vector<SleepEpisode>& episodes) {
    return reason(gap, NightSummary::Episodes(episodes));
}

std::optional<NightTrigger::Reason> NightTrigger::pick(const std::vector<SessionGap>& gaps,
                                                       const std::vector<SleepEpisode>& episodes, Instant now) {
    std::optional<NightSummary::Episodes> sorted; // built only when a gap passes the cheap test
    for (const auto& gap : gaps) {
        if (!couldBeNight(gap.startedAt, gap.endedAt, now)) continue;
        if (!sorted) sorted.emplace(episodes);
        if (auto r = reason(gap, *sorted)) return r;
    }
    return std::nullopt;
}

} // namespace vantorel
