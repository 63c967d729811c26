// Savings projection, horizon and the public figures over stored windows.
#include "core/pipeline/EnergyAggregationService.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/pipeline/EnergyWindowShares.h"
#include "core/support/LastPathComponent.h"

namespace vantorel {

namespace {
using S = EnergyWindowShares;
// Turns NaN and infinities into 0 so that one bad reading cannot spoil a sum.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }
} // namespace

EnergyAggregationService::EnergyAggregationService(std::shared_ptr<const EnergyImpactGroupingServiceProtocol> grouping,
                                                   LivenessCheck isRunning)
    : grouping_(std::move(grouping)), isRunning_(std::move(isRunning)) {}

// Sums the durations of the usable windows from the index firstIndex returns for 360 onward, and
// reports minutes. With no usable windows the result is 0.
double EnergyAggregationService::horizonMinutes(const std::vector<EnergyWindow>& windows) const {
    WindowRefs usable;
    for (const EnergyWindow& w : windows)
        if (S::isUsableMeasurement(w)) usable.push_back(&w);
    if (usable.empty()) return 0;
    double seconds = 0;
    for (std::size_t i = firstIndex(360, usable); i < usable.size(); ++i) seconds += usable[i]->durationSeconds;
    return seconds / 60;
}

std::optional<double> EnergyAggregationService::stretchFactor(double systemW, double processW,
                                                              double floorWatts) const {
    return stretch(systemW, processW, floorWatts);
}

std::optional<double> EnergyAggregationService::stretch(double systemW, double processW, double floorWatts) {
    // Rejects a system draw under 2 W, a non-positive process draw and a negative floor. NaN in
    // any argument also fails, because every comparison with NaN is false.
    if (!(systemW >= 2) || !(processW > 0) || !(floorWatts >= 0)) return std::nullopt;
    // Without the process the machine still draws its floor, counted at most at 90 % of its draw.
    const double remaining = std::max(std::min(0.9 * systemW, floorWatts), systemW - processW);
    // A floor of 0 and a process drawing the whole machine leave nothing to divide by.
    if (!(remaining > 0) || !(remaining < systemW)) return std::nullopt;
    // The factor is the relative lengthening of battery life without the process. Example: system
    // 10 W, process 3 W, floor 5 W give remaining max(min(9,5),7) = 7 and factor 10/7−1 ≈ 0.43. A
    // process of 8 W gives remaining 5 and factor 1.
    const double factor = systemW / remaining - 1;
    return std::isfinite(factor) ? std::optional<double>(factor) : std::nullopt;
}

std::optional<double> EnergyAggregationService::marginalSavedMinutes(std::optional<double> tteMinutes,
                                                                     double systemW, double processW,
                                                                     double floorWatts) {
    if (!tteMinutes || !(*tteMinutes > 0)) return std::nullopt;
    const std::optional<double> factor = stretch(systemW, processW, floorWatts);
    if (!factor) return std::nullopt;
    // The saving is the time left times the stretch: 120 minutes × 0.43 ≈ 51 minutes.
    return *tteMinutes * *factor;
}

double EnergyAggregationService::centralFloor(FloorBounds floors) {
    // Raises the low bound to at least the fallback floor, then caps it at the high bound, so a
    // fallback above the high bound yields the high bound.
    return std::min(std::max(floors.first, S::fallbackFloorWatts), floors.second);
}

EnergyAggregationService::HorizonWatts EnergyAggregationService::horizonWatts(const SeriesSlots& series,
                                                                              const BaseMetrics& base,
                                                                              FloorBounds floors) {
    // The central draw is taken at the central floor and the low band at the high floor, which is
    // the more conservative pairing.
    return {base.horizonDraw(series, centralFloor(floors)).watts, base.horizonDraw(series, floors.second).low};
}

std::optional<EnergyAggregationService::Projection> EnergyAggregationService::projectedSaving(
    const SeriesSlots& series, const BaseMetrics& base, FloorBounds floors) {
    const BaseMetrics::Draw atHigh = base.horizonDraw(series, floors.second);
    const BaseMetrics::Draw atLow = base.horizonDraw(series, floors.first);
    // Needs samples in at least two horizon windows, otherwise there is no projection.
    if (atHigh.observations < 2) return std::nullopt;
    const std::optional<double> tte = base.promiseTTEMinutes();
    const double systemW = base.predictionSystemW;
    // The pessimistic pair (low draw at the high floor) and the optimistic one bound the estimate.
    const auto savedA = marginalSavedMinutes(tte, systemW, atHigh.low, floors.second);
    const auto savedB = marginalSavedMinutes(tte, systemW, atLow.high, floors.first);
    if (!savedA || !savedB) return std::nullopt;
    // stretch gets the same arguments that gave savedA and savedB a value, so it returns one here
    // too.
    const double stretchA = *stretch(systemW, atHigh.low, floors.second);
    const double stretchB = *stretch(systemW, atLow.high, floors.first);
    // Both pairs can give the larger figure, so min and max order the bounds.
    return Projection{std::min(*savedA, *savedB), std::max(*savedA, *savedB), std::min(stretchA, stretchB),
                      std::max(stretchA, stretchB)};
}

std::string EnergyAggregationService::deriveName(const ProcessEnergy& process) {
    if (process.bundleID) {
        const std::string& id = *process.bundleID;
        const auto dot = id.rfind('.');
        // Uses the last dot-separated label of the bundle id. An id without dots is returned
        // whole, and a trailing dot gives an empty name.
        return dot == std::string::npos ? id : id.substr(dot + 1);
    }
    return lastPathComponent(process.path);
}

EnergyAggregationService::Series EnergyAggregationService::makeSeries(const WindowRefs& windows,
                                                                      const BaseMetrics::KeyIndex& index) {
    // One slot vector per key index. It is sized only when its key first appears, so every filled
    // vector has one slot per window.
    std::vector<SeriesSlots> byKey(index.keys.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::vector<std::uint32_t>& keys = index.ofProcess[i];
        for (std::size_t j = 0; j < keys.size(); ++j) {
            const ProcessEnergy& p = windows[i]->processEnergyList[j];
            SeriesSlots& slots = byKey[keys[j]];
            // Several processes sharing a key in one window add into the same slot.
            if (slots.empty()) slots.resize(windows.size());
            if (!slots[i]) slots[i].emplace();
            *slots[i] += SeriesSample{finiteOrZero(p.energyWh), finiteOrZero(p.gpuWh)};
        }
    }
    Series series;
    series.reserve(byKey.size());
    for (std::size_t k = 0; k < byKey.size(); ++k) series.emplace(std::string(index.keys[k]), std::move(byKey[k]));
    return series;
}

EnergyAggregationService::SeriesSlots EnergyAggregationService::mergeSeries(const std::set<std::string>& keys,
                                                                            const Series& series,
                                                                            std::size_t count) {
    // Missing keys and slots past a series' end stay empty. A merged slot is filled when any
    // member key had a sample there.
    SeriesSlots merged(count);
    for (const std::string& key : keys) {
        const auto it = series.find(key);
        if (it == series.end()) continue;
        const SeriesSlots& slots = it->second;
        for (std::size_t j = 0; j < std::min(count, slots.size()); ++j) {
            if (!slots[j]) continue;
            if (!merged[j]) merged[j].emplace();
            *merged[j] += *slots[j];
        }
    }
    return merged;
}

double EnergyAggregationService::groupEnergyWh(const std::vector<EnergyWindow>& windows,
                                               const std::string& key) const {
    if (windows.empty()) return 0;
    std::vector<ProcessEnergyImpact> consumers;
    for (const EnergyWindow& w : windows) {
        // Same weighting as horizonDraw and the lanes: CPU energy by the managed fraction and
        // named share, plus GPU energy by its factor.
        const double cpuScale = S::namedShareOfManaged(w) * S::managedFraction(w);
        const double gpuFactor = S::gpuEnergyFactor(w);
        for (const ProcessEnergy& p : w.processEnergyList)
            consumers.push_back(
                consumer(p, w.timestamp, cpuScale * finiteOrZero(p.energyWh) + gpuFactor * finiteOrZero(p.gpuWh)));
    }
    // All windows' processes are grouped together, and the first group whose id matches gives the
    // result. No match gives 0.
    for (const GroupEnergyImpact& g : grouping_->group(consumers))
        if (g.id == key) return g.energy;
    return 0;
}

ProcessEnergyImpact EnergyAggregationService::consumer(const ProcessEnergy& p, Instant timestamp, double energy) {
    ProcessEnergyImpact c;
    c.id = p.key();
    c.timestamp = timestamp;
    c.name = deriveName(p);
    c.pid = p.pid;
    c.ppid = p.ppid;
    c.startTicks = static_cast<std::uint64_t>(p.startTicks);
    c.path = p.path;
    c.bundleID = p.bundleID;
    c.ownerPath = p.ownerPath;
    c.ownerBundleID = p.ownerBundleID;
    c.isSystem = p.isSystem;
    c.energy = energy;
    return c;
}

} // namespace vantorel
