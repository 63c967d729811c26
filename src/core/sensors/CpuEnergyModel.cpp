/*
 * Fits watts per busy CPU from one (average busy CPUs, package watts) pair per `observe` interval,
 * and turns CPU time into energy with that coefficient.
 */
#include "core/sensors/CpuEnergyModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

CpuEnergyModel::CpuEnergyModel(PackageEnergyMeter* meter) : meter_(meter) {}

void CpuEnergyModel::baseline() { lastJoules_ = meter_ ? meter_->cumulativeJoules() : std::nullopt; }

void CpuEnergyModel::observe(double cpuSeconds, double intervalSeconds) {
    const auto joules = meter_ ? meter_->cumulativeJoules() : std::nullopt;
    // Example: 3 CPU-seconds over 2 s with 40 J used gives busy 1.5 and 20 W.
    if (joules && lastJoules_ && intervalSeconds > 0 && std::isfinite(cpuSeconds) && cpuSeconds >= 0) {
        const double watts = (*joules - *lastJoules_) / intervalSeconds;
        // A counter that went back (or a wild value) says nothing about this interval.
        if (std::isfinite(watts) && watts >= 0 && watts < 10'000) {
            points_.push_back({cpuSeconds / intervalSeconds, watts});
            if (points_.size() > window) points_.pop_front();
            refit();
        }
    }
    // Kept even when the interval was rejected, so the next interval starts from this reading.
    lastJoules_ = joules;
}

void CpuEnergyModel::refit() {
    if (points_.size() < minPoints) return;
    double mb = 0, mw = 0;
    for (const auto& p : points_) {
        mb += p.busy;
        mw += p.watts;
    }
    const double n = static_cast<double>(points_.size());
    mb /= n;
    mw /= n;
    double sbb = 0, sbw = 0;
    for (const auto& p : points_) {
        sbb += (p.busy - mb) * (p.busy - mb);
        sbw += (p.busy - mb) * (p.watts - mw);
    }
    // Needs 8 points and a busy spread of at least 0.1 CPUs standard deviation. A non-positive
    // slope leaves the previous coefficient in place.
    if (sbb / n < minBusyVariance) return;
    const double slope = sbw / sbb;
    if (!std::isfinite(slope) || slope <= 0) return;
    wattsPerCPU_ = std::clamp(slope, minWattsPerCPU, maxWattsPerCPU);
    calibrated_ = true;
}

std::uint64_t CpuEnergyModel::energyNJ(std::uint64_t cpuNS) const {
    // W per CPU equals nJ per CPU-ns.
    const double nj = static_cast<double>(cpuNS) * wattsPerCPU_;
    // Saturates at the largest 64-bit value. Example: 2e9 ns at 4 W per CPU is 8e9 nJ.
    if (!(nj < 18'446'744'073'709'549'568.0)) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(nj);
}

} // namespace vantorel
