#pragma once

#include <optional>
#include <string>
#include <vector>

#include <unicode/calendar.h>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"

namespace vantorel {

// The stretch between two battery sessions, or from the last one to now.
// Made on demand, never stored.
struct SessionGap {
    enum class Kind { slept, charged, powerOff, unmeasured };

    Kind kind = Kind::slept;
    Instant startedAt;
    Instant endedAt;
    double startChargePercent = 0;
    double endChargePercent = 0;
    double sleptSeconds = 0;

    // "2025-03-01T08:31:30Z": UTC, whole seconds.
    static std::string id(Instant startingAt);
    std::string id() const { return id(startedAt); }

    double durationSeconds() const;
    double chargeDeltaPoints() const;
    // Points lost per hour; 0 when the charge did not fall or the gap has no length.
    double pointsPerHour() const;
    double displayedSeconds() const;
    // Whether the two ends fall on different days of the calendar (its time zone).
    bool crossesMidnight(const icu::Calendar& calendar) const;
    // In the pinned or the user's time zone.
    bool crossesMidnight() const;

    static std::optional<SessionGap> between(const SessionSummary& previous, const SessionSummary& next);
    // Sessions newest first; gaps come out newest first.
    static std::vector<SessionGap> between(const std::vector<SessionSummary>& sessions);
    // The open gap from the end of the last session to now.
    static std::optional<SessionGap> since(const SessionSummary& last, Instant now, double chargePercent,
                                           double measuredSleep);

    bool operator==(const SessionGap&) const = default;
};

} // namespace vantorel
