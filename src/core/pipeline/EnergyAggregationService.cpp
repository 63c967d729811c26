#include "core/pipeline/EnergyAggregationService.h"

#include <utility>

namespace vantorel {

EnergyAggregationService::EnergyAggregationService(std::shared_ptr<const EnergyImpactGroupingServiceProtocol> grouping,
                                                   LivenessCheck isRunning)
    : grouping_(std::move(grouping)), isRunning_(std::move(isRunning)) {}

// The operations below are filled in step by step; until then they answer
// "not enough data".
double EnergyAggregationService::horizonMinutes(const std::vector<EnergyWindow>&) const { return 0; }

std::optional<double> EnergyAggregationService::stretchFactor(double, double, double) const { return std::nullopt; }

std::vector<GroupHistoricalImpact> EnergyAggregationService::historicalGroupImpact(const std::vector<EnergyWindow>&,
                                                                                   std::optional<FloorBounds>, int,
                                                                                   std::optional<double>) const {
    return {};
}

double EnergyAggregationService::groupEnergyWh(const std::vector<EnergyWindow>&, const std::string&) const { return 0; }

std::vector<GroupEnergyImpact> EnergyAggregationService::groupedByEnergyNJ(
    const std::vector<ProcessUsageSnapshot>&) const {
    return {};
}

std::optional<ACPowerBreakdown> EnergyAggregationService::acBreakdown(const std::vector<ProcessUsageSnapshot>&,
                                                                      const std::map<std::string, double>&, double,
                                                                      double, double,
                                                                      const std::optional<ManagedPowerProvider::Sample>&,
                                                                      int, double) const {
    return std::nullopt;
}

} // namespace vantorel
