#pragma once

#include <optional>
#include <vector>

#include <unicode/calendar.h>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"

namespace vantorel {

// How low the battery ran on each calendar day, and which days went deeper than usual.
struct DischargeDepth {
    struct Day {
        Instant date; // start of the calendar day
        double lowestPercent = 100;
        Instant id() const { return date; }
        bool operator==(const Day&) const = default;
    };

    // One entry per day with a usable session, oldest first. A session counts
    // entirely on the day it started, in the calendar's time zone.
    static std::vector<Day> byDay(const std::vector<SessionSummary>& sessions, const icu::Calendar& calendar);
    static std::optional<double> usualLowest(const std::vector<Day>& days);
    // Population standard deviation, at least 10 points; +infinity below two days.
    static double anomalyMargin(const std::vector<Day>& days);
    static bool isDeeperThanUsual(const Day& day, double usual, double margin);
    static double depthFraction(const Day& day);
};

} // namespace vantorel
