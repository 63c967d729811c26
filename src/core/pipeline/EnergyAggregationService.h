#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/ProcessHistoricalImpact.h"
#include "core/domain/ProcessUsageSnapshot.h"
#include "core/pipeline/BaseMetrics.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/pipeline/EnergyImpactGroupingServiceProtocol.h"
#include "core/sensors/ManagedPowerProvider.h"

namespace vantorel {

// Turns energy into rows the user reads: stored windows into per-application
// history and savings, one live sample into application groups and the
// breakdown on mains. Keeps no state between calls; one instance is shared.
class EnergyAggregationService final : public EnergyAggregationServiceProtocol {
public:
    // Whether the application behind a row still runs (bundle identifiers,
    // then process identifiers).
    using LivenessCheck =
        std::function<bool(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids)>;

    EnergyAggregationService(std::shared_ptr<const EnergyImpactGroupingServiceProtocol> grouping,
                             LivenessCheck isRunning);

    double horizonMinutes(const std::vector<EnergyWindow>& windows) const override;
    std::optional<double> stretchFactor(double systemW, double processW, double floorWatts) const override;
    using EnergyAggregationServiceProtocol::historicalGroupImpact;
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                             std::optional<FloorBounds> floorBounds, int minWindows,
                                                             std::optional<double> promiseBaseMinutes) const override;
    double groupEnergyWh(const std::vector<EnergyWindow>& windows, const std::string& key) const override;

    // One live sample's processes as application groups, energy in nanojoules.
    std::vector<GroupEnergyImpact> groupedByEnergyNJ(const std::vector<ProcessUsageSnapshot>& processes) const;

    // The machine's watts on mains split into the top applications, graphics,
    // CPU work without an owner and the rest; absent when it cannot be told.
    std::optional<ACPowerBreakdown> acBreakdown(const std::vector<ProcessUsageSnapshot>& processes,
                                                const std::map<std::string, double>& accumulatedEnergy,
                                                double machineWatts, double adapterWatts, double floorWatts,
                                                const std::optional<ManagedPowerProvider::Sample>& managed, int topN,
                                                double measuredSeconds) const;

private:
    friend struct EnergyAggregationServiceTestAccess;

    using WindowRefs = std::vector<const EnergyWindow*>;
    using SeriesSlots = std::vector<std::optional<SeriesSample>>;
    // Per process key, one slot per usable window.
    using Series = std::unordered_map<std::string, SeriesSlots>;

    // The usable part of the caller's windows.
    struct Context {
        WindowRefs windows{};
        double totalSysWh = 0;
        double avgW = 0;
        double periodMinutes = 0;
    };
    // Minutes saved by quitting, low and high, with the stretch factors behind them.
    struct Projection {
        double savedMinutes = 0;
        double savedMinutesHigh = 0;
        double stretchLow = 0;
        double stretchHigh = 0;
        bool operator==(const Projection&) const = default;
    };
    // A row's recent draw at the central floor and its lower band at the high floor.
    struct HorizonWatts {
        double watts = 0;
        double low = 0;
    };
    struct UnnamedSplit {
        double graphics = 0;
        double cpu = 0;
    };

    // Base metrics.
    static std::optional<Context> makeContext(const std::vector<EnergyWindow>& windows, int minWindows);
    static std::size_t firstIndex(double withinSeconds, const WindowRefs& windows);
    static std::vector<ProcessEnergy> aggregateProcesses(const WindowRefs& windows, const BaseMetrics::KeyIndex& index);
    static std::unordered_map<std::string, std::vector<ProcessIdentity>> livePIDs(const WindowRefs& windows,
                                                                               const BaseMetrics::KeyIndex& index);
    static std::optional<double> smoothedRemainingWh(const WindowRefs& windows);
    static std::optional<BaseMetrics> makeBaseMetrics(const std::vector<EnergyWindow>& windows, int minWindows,
                                                      std::optional<double> promiseBaseMinutes);

    // Series, draws and savings.
    static Series makeSeries(const WindowRefs& windows, const BaseMetrics::KeyIndex& index);
    static SeriesSlots mergeSeries(const std::set<std::string>& keys, const Series& series, std::size_t count);
    static double centralFloor(FloorBounds floors);
    static HorizonWatts horizonWatts(const SeriesSlots& series, const BaseMetrics& base, FloorBounds floors);
    static std::optional<double> stretch(double systemW, double processW, double floorWatts);
    static std::optional<double> marginalSavedMinutes(std::optional<double> tteMinutes, double systemW,
                                                      double processW, double floorWatts);
    static std::optional<Projection> projectedSaving(const SeriesSlots& series, const BaseMetrics& base,
                                                     FloorBounds floors);
    static std::string deriveName(const ProcessEnergy& process);
    // A stored process as a consumer for the grouping, with the given energy.
    static ProcessEnergyImpact consumer(const ProcessEnergy& process, Instant timestamp, double energy);

    // Rows.
    static std::unordered_set<std::string> activeProcessKeys(const WindowRefs& windows);
    static ProcessHistoricalImpact makeImpact(std::string name, double energyWh, const BaseMetrics& base,
                                              bool isActive, const std::optional<Projection>& saving,
                                              const std::optional<HorizonWatts>& draw);
    static ProcessHistoricalImpact makeHardwareImpact(const BaseMetrics& base);

    // Live.
    static double namedShareOfPool(const std::optional<ManagedPowerProvider::Sample>& managed, double visibleNJ);
    static UnnamedSplit unnamedSplit(const std::optional<ManagedPowerProvider::Sample>& managed, double visibleNJ,
                                     double unnamed);

    std::shared_ptr<const EnergyImpactGroupingServiceProtocol> grouping_;
    LivenessCheck isRunning_;
};

} // namespace vantorel
