#pragma once

#include "core/domain/EnergyWindow.h"

namespace vantorel {

// The shares derived from a window's stored fields: how much of its energy
// lies above the idle floor (the application pool) and how that pool divides
// between named processes, CPU work without an owner, graphics and pooled
// blocks (the window itself sums its pooled blocks and owned GPU energy).
// Every reader of windows uses these, so the figures agree everywhere.
struct EnergyWindowShares {
    static constexpr double minimumPoolFraction = 0.05;
    static constexpr double maximumPoolFraction = 0.95;
    static constexpr double fallbackFloorWatts = 7.5;
    static constexpr double usableSeconds = 30;

    static double managedFraction(double watts, double floorWatts);
    static double managedFraction(const EnergyWindow& w, double floorWatts);
    static double managedFraction(const EnergyWindow& w);
    static double socEnergyWh(const EnergyWindow& w);
    static double socWatts(const EnergyWindow& w);
    static double namedShareOfManaged(const EnergyWindow& w);
    static double cpuUnattributedShareOfManaged(const EnergyWindow& w);
    static double graphicsShareOfManaged(const EnergyWindow& w);
    static double aneShareOfManaged(const EnergyWindow& w);
    static double unownedGPUShareOfManaged(const EnergyWindow& w);
    static double gpuEnergyFactor(const EnergyWindow& w);
    static double railTickShare(const EnergyWindow& w);
    static bool isUsableMeasurement(const EnergyWindow& w);
    static bool isUsableForFloorRegression(const EnergyWindow& w);
};

} // namespace vantorel
