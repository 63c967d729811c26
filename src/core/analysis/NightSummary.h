#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/SleepEpisode.h"
#include "core/support/Instant.h"

namespace vantorel {

// The dark wakes of one stretch of sleep, grouped by cause.
struct NightSummary {
    struct Cause {
        SleepEpisode::WakeReason reason = SleepEpisode::WakeReason::other;
        int count = 0;
        double seconds = 0;
        std::optional<std::string> requester;

        static std::string reasonKey(SleepEpisode::WakeReason reason);
        // The requester when present, else "reason:" and the reason's key.
        std::string id() const;
        bool operator==(const Cause&) const = default;
    };

    // Episodes ordered by date once, so that many stretches can be looked up
    // without walking every episode for each of them.
    class Episodes {
    public:
        explicit Episodes(const std::vector<SleepEpisode>& episodes);
        const std::vector<SleepEpisode>& all() const { return episodes_; }

    private:
        friend struct NightSummary;
        std::vector<SleepEpisode> episodes_; // by date, ties in given order
        std::vector<std::size_t> given_;     // position in the given list
        double longestSleep_ = 0;            // bounds how far back a covering sleep starts
    };

    int wakeCount = 0;
    double awakeSeconds = 0;
    double sleptSeconds = 0;
    double spanSeconds = 0;
    std::vector<Cause> causes;

    double nightSeconds() const { return awakeSeconds + sleptSeconds; }
    double awakeFraction() const;
    double deepSleepSeconds() const { return sleptSeconds; }

    static double measuredSleep(const std::vector<SleepEpisode>& episodes, Instant from, Instant to);
    static double measuredSleep(const Episodes& episodes, Instant from, Instant to);
    static std::optional<double> measuredNight(const std::vector<SleepEpisode>& episodes, Instant from, Instant to);
    static std::optional<double> measuredNight(const Episodes& episodes, Instant from, Instant to);
    static bool isScheduledWake(const SleepEpisode& episode);
    static std::optional<NightSummary> make(const std::vector<SleepEpisode>& episodes, Instant from, Instant to);
    static std::optional<NightSummary> make(const Episodes& episodes, Instant from, Instant to);

    bool operator==(const NightSummary&) const = default;
};

} // namespace vantorel
