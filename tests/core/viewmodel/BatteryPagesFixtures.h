/*
 * Builds the records the battery page tests share: a UTC instant from calendar fields, a health
 * sample keyed by its measured month, a run of samples spaced 30 days apart, and a battery session
 * whose whole span counts as measured. Every helper reads the same kUTC context, so the ids and
 * texts the tests expect do not shift with the machine's time zone.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/BatteryHealthSample.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

// Records for the battery page tests: English texts, UTC days.
namespace vantorel::battery_test {

inline const LocaleContext kUTC{"en_US", "UTC"};

inline Instant utc(int y, int mo, int d, int h = 12, int mi = 0) { return instantFromCivil({y, mo, d, h, mi, 0, 0}); }

inline BatteryHealthSample sample(Instant measuredAt, double health, std::optional<double> system = std::nullopt) {
    BatteryHealthSample s;
    // The id is derived from measuredAt under kUTC, so samples built here share keys with the
    // tests that pin the same context.
    s.id = BatteryHealthSample::monthKey(measuredAt, kUTC);
    s.measuredAt = measuredAt;
    s.healthPercent = health;
    s.systemHealthPercent = system;
    return s;
}

// One sample per 30 days from `first`, in order.
inline std::vector<BatteryHealthSample> monthly(Instant first, const std::vector<double>& healths) {
    std::vector<BatteryHealthSample> out;
    for (std::size_t i = 0; i < healths.size(); ++i) {
        // Sample i sits i × 2,592,000 s after first; three healths give offsets of 0, 30 and 60
        // days, not calendar months.
        out.push_back(sample(first.addingSeconds(static_cast<double>(i) * 30 * 86'400), healths[i]));
    }
    return out;
}

// A fully measured session on battery.
inline SessionSummary session(Instant start, double seconds, double startCharge, double endCharge,
                              double energyWh = 5) {
    SessionSummary s;
    s.id = start.identifier();
    s.startedAt = start;
    s.endedAt = start.addingSeconds(seconds);
    s.energyWh = energyWh;
    s.startChargePercent = startCharge;
    s.endChargePercent = endCharge;
    // measuredSeconds equals the whole span from startedAt to endedAt, so no part of the session
    // is left unmeasured.
    s.measuredSeconds = seconds;
    return s;
}

} // namespace vantorel::battery_test
