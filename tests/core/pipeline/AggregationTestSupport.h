/*
 * Gives tests access to the aggregation service's private steps, and builds synthetic energy
 * windows and process records. Each access method turns a plain vector of windows into the
 * service's pointer list, plus a key index where needed, and calls one static step.
 * RecordingGrouping sits in place of the grouping dependency: it stores its input so tests can
 * inspect it, and returns the real grouping's result. The window and process builders fill only
 * the fields these tests depend on.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"

namespace vantorel {

// Opens the service's private rules to its tests.
struct EnergyAggregationServiceTestAccess {
    using Service = EnergyAggregationService;
    using WindowRefs = Service::WindowRefs;
    using SeriesSlots = Service::SeriesSlots;
    using Series = Service::Series;
    using Projection = Service::Projection;

    // The pointers refer to the caller's elements, so the vector must stay alive and unresized
    // while the result is in use.
    static WindowRefs refs(const std::vector<EnergyWindow>& windows) {
        WindowRefs out;
        for (const auto& w : windows) out.push_back(&w);
        return out;
    }
    static bool hasContext(const std::vector<EnergyWindow>& w, int minWindows) {
        return Service::makeContext(w, minWindows).has_value();
    }
    static std::size_t firstIndex(double seconds, const std::vector<EnergyWindow>& w) {
        return Service::firstIndex(seconds, refs(w));
    }
    static std::vector<ProcessEnergy> aggregateProcesses(const std::vector<EnergyWindow>& w) {
        // The window list and the key index are both built from refs over the same vector, so they
        // point at the same windows.
        return Service::aggregateProcesses(refs(w), BaseMetrics::KeyIndex::of(refs(w)));
    }
    static std::unordered_map<std::string, std::vector<ProcessIdentity>> livePIDs(const std::vector<EnergyWindow>& w) {
        return Service::livePIDs(refs(w), BaseMetrics::KeyIndex::of(refs(w)));
    }
    static std::optional<double> smoothedRemainingWh(const std::vector<EnergyWindow>& w) {
        return Service::smoothedRemainingWh(refs(w));
    }
    static std::optional<BaseMetrics> baseMetrics(const std::vector<EnergyWindow>& w, int minWindows = 2,
                                                  std::optional<double> promise = std::nullopt) {
        return Service::makeBaseMetrics(w, minWindows, promise);
    }
    static Series makeSeries(const std::vector<EnergyWindow>& w) {
        return Service::makeSeries(refs(w), BaseMetrics::KeyIndex::of(refs(w)));
    }
    static SeriesSlots mergeSeries(const std::set<std::string>& keys, const Series& s, std::size_t count) {
        return Service::mergeSeries(keys, s, count);
    }
    static double centralFloor(std::pair<double, double> floors) { return Service::centralFloor(floors); }
    static std::optional<Projection> projectedSaving(const SeriesSlots& s, const BaseMetrics& b,
                                                     std::pair<double, double> floors) {
        return Service::projectedSaving(s, b, floors);
    }
    static std::string deriveName(const ProcessEnergy& p) { return Service::deriveName(p); }
    static double namedShareOfPool(const std::optional<ManagedPowerProvider::Sample>& m, double visibleNJ) {
        return Service::namedShareOfPool(m, visibleNJ);
    }
    static std::pair<double, double> unnamedSplit(const std::optional<ManagedPowerProvider::Sample>& m,
                                                  double visibleNJ, double unnamed) {
        // Reduces the split to a pair with the graphics part first and the CPU part second.
        const auto s = Service::unnamedSplit(m, visibleNJ, unnamed);
        return {s.graphics, s.cpu};
    }
};

namespace testing_aggregation {

// The real grouping (names from paths), remembering what it was given.
class RecordingGrouping final : public EnergyImpactGroupingServiceProtocol {
public:
    // Marked mutable because group is const. Each call overwrites it, so it holds only the most
    // recent input.
    mutable std::vector<ProcessEnergyImpact> lastConsumers;

    // Records the consumers first, then forwards them unchanged, so grouping results match the
    // unrecorded service.
    std::vector<GroupEnergyImpact> group(const std::vector<ProcessEnergyImpact>& consumers) const override {
        lastConsumers = consumers;
        return real.group(consumers);
    }
    EnergyImpactGroupingService real;
};

// 1714564800 divides evenly by 90, so every slot offset of 90 s lands on the grid.
inline const Instant origin = Instant::fromSeconds(1'714'564'800); // on the 90 s grid

// A usable, completed 90 s window of the given watts, n slots after origin.
inline EnergyWindow window(int slot, double watts = 10, double seconds = 90) {
    EnergyWindow w;
    w.timestamp = origin.addingSeconds(slot * 90.0);
    w.id = w.timestamp.identifier();
    w.durationSeconds = seconds;
    w.avgWatts = watts;
    // With the defaults, 10 W over 90 s gives 10 × 90 / 3600 = 0.25 Wh.
    w.totalEnergyWh = watts * seconds / 3600;
    w.baselineWattsMean = 5;
    w.baselineConfidence = 1;
    w.isMeasurementValid = true;
    w.isCompleted = true;
    return w;
}

// A key that starts with "/" is an executable path; any other is a bundle
// identifier, with a path of its own.
template <class Record>
void identify(Record& r, const std::string& key) {
    // rfind from position 0 only tests whether the key starts with "/".
    if (key.rfind('/', 0) == 0) {
        r.path = key;
    } else {
        r.bundleID = key;
        // For example, "com.example.editor" gets the path
        // "/opt/com.example.editor/bin/com.example.editor".
        r.path = "/opt/" + key + "/bin/" + key;
    }
}

inline ProcessEnergy process(const std::string& key, std::int32_t pid, double energyWh, double gpuWh = 0,
                             bool isSystem = false) {
    ProcessEnergy p;
    p.pid = pid;
    // Every built process has parent 1; only the pid, key, energies and system flag vary.
    p.ppid = 1;
    identify(p, key);
    p.isSystem = isSystem;
    p.energyWh = energyWh;
    p.gpuWh = gpuWh;
    return p;
}

} // namespace testing_aggregation
} // namespace vantorel
