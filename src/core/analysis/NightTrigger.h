#pragma once

#include <optional>
#include <vector>

#include "core/analysis/NightSummary.h"
#include "core/analysis/SessionGap.h"

namespace vantorel {

// Picks the recent night that the morning report tells about.
struct NightTrigger {
    struct Reason {
        SessionGap gap;
        std::optional<NightSummary> summary; // absent when the night had no dark wake
        double sleptSeconds = 0;
        bool operator==(const Reason&) const = default;
    };

    // Ended at most two hours before now and lasted at least five hours.
    static bool couldBeNight(Instant from, Instant to, Instant now);
    static std::optional<Reason> reason(const SessionGap& gap, const std::vector<SleepEpisode>& episodes);
    static std::optional<Reason> reason(const SessionGap& gap, const NightSummary::Episodes& episodes);
    // Gaps newest first; the first that qualifies wins.
    static std::optional<Reason> pick(const std::vector<SessionGap>& gaps, const std::vector<SleepEpisode>& episodes,
                                      Instant now);
};

} // namespace vantorel
