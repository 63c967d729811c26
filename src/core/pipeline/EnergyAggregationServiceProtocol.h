#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/domain/GroupHistoricalImpact.h"

namespace vantorel {

// The historical side of the aggregation: stored windows into per-application
// rows, the recent draw and the savings of quitting. Pure and thread-safe.
class EnergyAggregationServiceProtocol {
public:
    // The band (low, high) in watts in which the idle floor lies.
    using FloorBounds = std::pair<double, double>;

    virtual ~EnergyAggregationServiceProtocol() = default;

    // Minutes covered by the prediction horizon of the usable windows.
    virtual double horizonMinutes(const std::vector<EnergyWindow>& windows) const = 0;
    // Relative lengthening of battery life when processW is removed; none
    // when it cannot be told.
    virtual std::optional<double> stretchFactor(double systemW, double processW, double floorWatts) const = 0;
    // Rows sorted by energy; empty when fewer than minWindows usable windows.
    virtual std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                                     std::optional<FloorBounds> floorBounds,
                                                                     int minWindows,
                                                                     std::optional<double> promiseBaseMinutes) const = 0;
    // Energy of one application group (by its identifier) over the windows.
    virtual double groupEnergyWh(const std::vector<EnergyWindow>& windows, const std::string& key) const = 0;

    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                             std::optional<FloorBounds> floorBounds) const {
        return historicalGroupImpact(windows, floorBounds, 2, std::nullopt);
    }
};

} // namespace vantorel
