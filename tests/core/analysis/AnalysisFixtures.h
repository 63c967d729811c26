/*
 * Shared builders for the analysis tests: a fixed noon instant, offsets from it, and session
 * summaries that pass as fully measured, optionally with top apps attached.
 */
#pragma once

#include <string>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"

namespace vantorel::testing_support {

// 2025-06-15 12:00:00 UTC.
inline const Instant noon = Instant::fromSeconds(1'749'988'800);

// Negative offsets give instants before noon, for example at(-3600) is 11:00 UTC.
inline Instant at(double secondsFromNoon) { return noon.addingSeconds(secondsFromNoon); }

// A measured session: fully measured, start and end charge, energy.
inline SessionSummary session(Instant start, double seconds, double startCharge, double endCharge,
                              double energyWh = 5) {
    SessionSummary s;
    s.id = start.identifier();
    s.startedAt = start;
    s.endedAt = start.addingSeconds(seconds);
    s.energyWh = energyWh;
    s.startChargePercent = startCharge;
    s.endChargePercent = endCharge;
    s.measuredSeconds = seconds;
    return s;
}

// Takes the session by value and returns the copy with one more top app, so calls can be nested to
// add several apps.
inline SessionSummary withApp(SessionSummary s, std::string name, double share) {
    SessionApp app;
    app.name = std::move(name);
    app.share = share;
    s.topApps.push_back(app);
    return s;
}

} // namespace vantorel::testing_support
