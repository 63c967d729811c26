/*
 * Classifies an application's exit as measured, relaunched or inconclusive from the battery draw
 * before and after it, and gives each kind its stored text.
 */
#include "core/alerts/QuitOutcome.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

QuitOutcome QuitOutcome::evaluate(bool isOnBattery, double preWatts, double postWatts,
                                  std::optional<double> remainingWh, bool isStillRunning) {
    // A process that is still running outranks every reading.
    if (isStillRunning) return relaunched();
    // Below 2 W the gauge's noise is as large as any saving.
    if (!isOnBattery || !std::isfinite(preWatts) || !std::isfinite(postWatts) || postWatts < 2) return inconclusive();
    const double drop = preWatts - postWatts;
    // The drop must reach 8% of the pre-exit draw and at least 0.5 W: at 20 W before, 1.6 W is
    // needed; at 4 W before, 0.5 W.
    if (drop < std::max(0.08 * preWatts, 0.5)) return inconclusive();
    if (!remainingWh || !std::isfinite(*remainingWh) || *remainingWh <= 0) return inconclusive();
    // The gain is the runtime at the new draw minus the runtime at the old: 50 Wh at 10 W, then 8
    // W, gives (6.25 − 5) × 60 = 75 minutes.
    const double minutes = (*remainingWh / postWatts - *remainingWh / preWatts) * 60;
    if (!std::isfinite(minutes)) return inconclusive();
    const double whole = std::trunc(minutes);
    // Only absurd readings leave the range of a 64-bit count.
    if (whole < 1 || whole >= 9.2e18) return inconclusive();
    return measured(drop, static_cast<std::int64_t>(whole));
}

std::string_view QuitOutcome::text() const {
    switch (kind) {
    case Kind::measured: return "measured";
    case Kind::relaunched: return "relaunched";
    case Kind::inconclusive: break;
    }
    // Any value outside the three enumerators also falls through to inconclusive.
    return "inconclusive";
}

} // namespace vantorel
