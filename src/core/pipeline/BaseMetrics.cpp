/*
 * Per-call helpers over the usable windows held by BaseMetrics: an index that numbers each
 * distinct process key, the battery time left, and mean draws over the prediction horizon. The
 * horizon runs from predictionStart to the last window. Horizon means weight each window by its
 * duration, so a mean is total energy over total hours. Windows of zero, negative or NaN length
 * are skipped.
 */
#include "core/pipeline/BaseMetrics.h"

#include <algorithm>
#include <cmath>

#include "core/pipeline/EnergyWindowShares.h"

namespace vantorel {

// Keys are numbered in first-seen order across all windows, and ofProcess gets one row per window,
// parallel to its processEnergyList. Example: windows [A,B] and [B,C] give keys A, B, C and rows
// [0,1] and [1,2].
BaseMetrics::KeyIndex BaseMetrics::KeyIndex::of(const std::vector<const EnergyWindow*>& windows) {
    KeyIndex index;
    std::unordered_map<std::string_view, std::uint32_t> byKey;
    index.ofProcess.reserve(windows.size());
    for (const EnergyWindow* w : windows) {
        std::vector<std::uint32_t>& row = index.ofProcess.emplace_back();
        row.reserve(w->processEnergyList.size());
        for (const ProcessEnergy& p : w->processEnergyList) {
            const auto [it, inserted] = byKey.try_emplace(p.key(), static_cast<std::uint32_t>(index.keys.size()));
            if (inserted) index.keys.push_back(it->first);
            row.push_back(it->second);
        }
    }
    return index;
}

std::optional<double> BaseMetrics::promiseTTEMinutes() const {
    // A positive caller promise wins. Otherwise the figure is remaining energy over the recent
    // system draw: 30 Wh at 10 W gives 180 minutes.
    if (promiseBaseMinutes && *promiseBaseMinutes > 0) return promiseBaseMinutes;
    if (remainingWh && *remainingWh > 0 && predictionSystemW > 0) return *remainingWh / predictionSystemW * 60;
    return std::nullopt;
}

BaseMetrics::Draw BaseMetrics::horizonDraw(const std::vector<std::optional<SeriesSample>>& series,
                                           double floorWatts) const {
    // The horizon holds a handful of windows.
    double energySum = 0, hourSum = 0;
    int observations = 0;
    std::vector<double> windowWatts;
    // The min keeps the subtraction from wrapping when predictionStart lies past the end.
    windowWatts.reserve(windows.size() - std::min(predictionStart, windows.size()));
    for (std::size_t i = predictionStart; i < windows.size(); ++i) {
        const EnergyWindow& w = *windows[i];
        const double hours = w.durationSeconds / 3600;
        if (!(hours > 0)) continue;
        // A missing slot counts as zero energy in the mean but adds no observation.
        const std::optional<SeriesSample>& sample = i < series.size() ? series[i] : std::nullopt;
        const SeriesSample s = sample.value_or(SeriesSample{});
        // CPU energy is scaled by the managed fraction at this floor and by the named share. GPU
        // energy is scaled by the window's GPU factor.
        const double energy = s.cpuWh * EnergyWindowShares::managedFraction(w, floorWatts) *
                                  EnergyWindowShares::namedShareOfManaged(w) +
                              s.gpuWh * EnergyWindowShares::gpuEnergyFactor(w);
        windowWatts.push_back(energy / hours);
        energySum += energy;
        hourSum += hours;
        if (sample) ++observations;
    }
    if (!(hourSum > 0) || windowWatts.empty()) return {};
    const double mean = energySum / hourSum;
    const double n = static_cast<double>(windowWatts.size());
    double squares = 0;
    for (double watts : windowWatts) squares += (watts - mean) * (watts - mean);
    // The spread is at least 68 % of the mean, so even a steady series gets a band. Example: 10 W
    // and 14 W over equal hours give mean 12 and deviation 2. The 68 % floor is 8.16, so se is
    // 8.16/√2 ≈ 5.77 and the band runs from 6.23 to 17.77.
    const double spread = std::max(std::sqrt(squares / n), 0.68 * mean);
    const double se = spread / std::sqrt(n);
    return {mean, std::max(mean - se, 0.0), mean + se, observations};
}

double BaseMetrics::horizonWatts(ShareOfWindow share) const {
    double energySum = 0, hourSum = 0;
    for (std::size_t i = predictionStart; i < windows.size(); ++i) {
        const EnergyWindow& w = *windows[i];
        const double hours = w.durationSeconds / 3600;
        if (!(hours > 0)) continue;
        // Unlike horizonDraw, this uses the window's total energy and the one-argument managed
        // fraction, times the share the caller passes.
        energySum += w.totalEnergyWh * EnergyWindowShares::managedFraction(w) * share(w);
        hourSum += hours;
    }
    // With no usable horizon hours the draw is 0.
    return hourSum > 0 ? energySum / hourSum : 0;
}

} // namespace vantorel
