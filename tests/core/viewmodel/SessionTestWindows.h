/*
 * Builds EnergyWindow fixtures placed by second offsets from the fixed instant T0. The function
 * window sets timestamp, duration, energy and charge percents from its arguments, and derives the
 * id from the timestamp.
 */
#pragma once

#include <optional>

#include "core/domain/EnergyWindow.h"
#include "core/support/Instant.h"

// Energy windows for the session tests, placed in seconds after T0.
namespace vantorel::session_test {

inline const Instant T0 = *Instant::parseIdentifier("2025-03-01T08:00:00Z");

inline Instant at(double seconds) { return T0.addingSeconds(seconds); }

inline EnergyWindow window(double startSeconds, double energyWh, double first = 80, double last = 79.5,
                           std::optional<double> stampSeconds = std::nullopt, double duration = 90) {
    EnergyWindow w;
    w.timestamp = at(startSeconds);
    // Because the id comes from the timestamp, two windows at the same offset get the same id.
    w.id = w.timestamp.identifier();
    w.durationSeconds = duration;
    w.totalEnergyWh = energyWh;
    w.firstChargePercent = first;
    w.lastChargePercent = last;
    // sessionStartedAt stays unset unless a stamp offset is given.
    if (stampSeconds) w.sessionStartedAt = at(*stampSeconds);
    return w;
}

} // namespace vantorel::session_test
