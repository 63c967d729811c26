/*
 * Declares the gap-based entry points to NightSummary's night rules.
 */
#pragma once

#include <optional>
#include <vector>

#include "core/analysis/NightSummary.h"
#include "core/analysis/SessionGap.h"

namespace vantorel {

// The night rules applied to a gap's two ends.
struct NightRule {
    // Absent when the gap fails measuredNight's tests or holds no scheduled wake.
    static std::optional<NightSummary> night(const SessionGap& gap, const std::vector<SleepEpisode>& episodes);
    static std::optional<NightSummary> night(const SessionGap& gap, const NightSummary::Episodes& episodes);
    // The measured sleep seconds inside the gap, or absent when the span, episode or sleep tests
    // fail.
    static std::optional<double> measuredNight(const SessionGap& gap, const std::vector<SleepEpisode>& episodes);
    static std::optional<double> measuredNight(const SessionGap& gap, const NightSummary::Episodes& episodes);
};

} // namespace vantorel
