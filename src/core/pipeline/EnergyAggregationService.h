#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/ProcessUsageSnapshot.h"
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

    const EnergyImpactGroupingServiceProtocol& grouping() const { return *grouping_; }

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
    std::shared_ptr<const EnergyImpactGroupingServiceProtocol> grouping_;
    LivenessCheck isRunning_;
};

} // namespace vantorel
