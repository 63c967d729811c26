/*
 * Computes the battery minutes won by an application exit from the stored watts before and after
 * it. It also averages system-on-chip watts from completed energy windows on each side of an exit.
 */
#include "core/domain/QuitReceiptSample.h"

#include <cmath>

namespace vantorel {
namespace {

// Sums the window's managed and unattributed energy terms and its pooled block energy, then
// divides by its duration in hours; e.g. 0.5 Wh over 900 s is 2 W.
double socWatts(const EnergyWindow& w) {
    const double energy = w.cpuManagedEnergyWh + w.unattributedManagedEnergyWh + w.cpuUnattributedManagedEnergyWh +
                          w.pooledBlockEnergyWh();
    const double hours = w.durationSeconds / 3600.0;
    return hours > 0 ? energy / hours : 0.0;
}

} // namespace

std::optional<double> QuitReceiptSample::measuredMinutes() const {
    if (outcome != "measured" || !postWatts || !(*postWatts > 0) || !(preWatts > 0) || !remainingWh ||
        !(*remainingWh > 0))
        return std::nullopt;
    // Remaining energy over each power gives the hours left; e.g. 30 Wh at 10 W before and 6 W
    // after gives (5 − 3) h × 60 = 120 minutes.
    return (*remainingWh / *postWatts - *remainingWh / preWatts) * 60.0;
}

std::optional<QuitReceiptSample::ManagedProbe> QuitReceiptSample::managedAroundExit(
    Instant exit, std::optional<Instant> sessionStartedAt, const std::vector<EnergyWindow>& windows, double span) {
    double preSum = 0, postSum = 0;
    std::int64_t preCount = 0, postCount = 0;
    const Instant earliest = exit.addingSeconds(-span);
    const Instant latest = exit.addingSeconds(span);
    for (const auto& w : windows) {
        // The negated comparisons also drop windows whose duration or watts are NaN.
        if (!w.isCompleted || !w.managedMeasured || !(w.durationSeconds / 3600.0 > 0)) continue;
        const double watts = socWatts(w);
        if (!(watts > 0)) continue;
        // With a session given, only windows whose session start lies within one second of it
        // count; windows without a session start are skipped.
        if (sessionStartedAt) {
            if (!w.sessionStartedAt) continue;
            if (!(std::abs(w.sessionStartedAt->secondsSince(*sessionStartedAt)) < 1.0)) continue;
        }
        // Both bounds are strict at the exit, so a window stamped exactly at the exit counts on
        // neither side.
        if (w.timestamp < exit && w.timestamp >= earliest) {
            preSum += watts;
            ++preCount;
        } else if (w.timestamp > exit && w.timestamp <= latest) {
            postSum += watts;
            ++postCount;
        }
    }
    if (preCount == 0 || postCount == 0) return std::nullopt;
    return ManagedProbe{
        .preManagedWatts = preSum / static_cast<double>(preCount),
        .postManagedWatts = postSum / static_cast<double>(postCount),
        .preWindowCount = preCount,
        .postWindowCount = postCount,
    };
}

} // namespace vantorel
