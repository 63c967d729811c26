/*
 * Turns one window's stored energies into fractions. managedFraction gives the share of pack watts
 * above an idle floor, held within 0.05 to 0.95. The share functions divide the window's summed
 * chip energy (socEnergyWh) among its parts, each clamped to 0..1, and fall back to a fixed
 * default when managed energy was not measured or the sum is not positive. The two usability
 * checks decide which windows may feed the floor regression.
 */
#include "core/pipeline/EnergyWindowShares.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
double clamp01(double r) {
    if (!(r >= 0)) return 0; // negative (or not a number)
    return r > 1 ? 1 : r;
}
bool hasSoC(const EnergyWindow& w, double soc) { return w.managedMeasured && soc > 0; }
} // namespace

double EnergyWindowShares::managedFraction(double watts, double floorWatts) {
    // Zero, negative or NaN watts give 0, not the 0.05 minimum. Example: 20 W over a 7.5 W floor
    // gives (20 − 7.5) / 20 = 0.625, while 7 W gives a negative fraction that is raised to 0.05.
    if (!(watts > 0)) return 0;
    const double f = (watts - floorWatts) / watts;
    if (!(f >= minimumPoolFraction)) return minimumPoolFraction;
    return std::min(f, maximumPoolFraction);
}

double EnergyWindowShares::managedFraction(const EnergyWindow& w, double floorWatts) {
    return managedFraction(w.avgWatts, floorWatts);
}

double EnergyWindowShares::managedFraction(const EnergyWindow& w) {
    // Uses the mean baseline first, then the single baseline, then 7.5 W when neither is positive.
    const double floor = w.baselineWattsMean > 0 ? w.baselineWattsMean
                         : w.baselineWatts > 0   ? w.baselineWatts
                                                 : fallbackFloorWatts;
    return managedFraction(w, floor);
}

double EnergyWindowShares::socEnergyWh(const EnergyWindow& w) {
    return w.cpuManagedEnergyWh + w.unattributedManagedEnergyWh + w.cpuUnattributedManagedEnergyWh +
           w.pooledBlockEnergyWh();
}

double EnergyWindowShares::socWatts(const EnergyWindow& w) {
    const double hours = w.durationSeconds / 3600;
    return hours > 0 ? socEnergyWh(w) / hours : 0;
}

double EnergyWindowShares::namedShareOfManaged(const EnergyWindow& w) {
    const double soc = socEnergyWh(w);
    // Without a usable SoC total this share defaults to 1, while every other share defaults to 0.
    return hasSoC(w, soc) ? clamp01(w.cpuManagedEnergyWh / soc) : 1;
}

double EnergyWindowShares::cpuUnattributedShareOfManaged(const EnergyWindow& w) {
    const double soc = socEnergyWh(w);
    return hasSoC(w, soc) ? clamp01(w.cpuUnattributedManagedEnergyWh / soc) : 0;
}

double EnergyWindowShares::graphicsShareOfManaged(const EnergyWindow& w) {
    const double soc = socEnergyWh(w);
    if (!hasSoC(w, soc)) return 0;
    // When the window has GPU or ANE energy, graphics is the ANE energy plus the GPU energy not
    // owned by a process, floored at 0. Otherwise the unattributed managed energy stands in for
    // it.
    const double graphics = w.gpuManagedEnergyWh > 0 || w.aneManagedEnergyWh > 0
                                ? w.aneManagedEnergyWh + std::max(w.gpuManagedEnergyWh - w.ownedGPUEnergyWh(), 0.0)
                                : w.unattributedManagedEnergyWh;
    return clamp01(graphics / soc);
}

double EnergyWindowShares::aneShareOfManaged(const EnergyWindow& w) {
    const double soc = socEnergyWh(w);
    return hasSoC(w, soc) ? clamp01(w.aneManagedEnergyWh / soc) : 0;
}

double EnergyWindowShares::unownedGPUShareOfManaged(const EnergyWindow& w) {
    const double soc = socEnergyWh(w);
    return hasSoC(w, soc) ? clamp01(std::max(w.gpuManagedEnergyWh - w.ownedGPUEnergyWh(), 0.0) / soc) : 0;
}

double EnergyWindowShares::gpuEnergyFactor(const EnergyWindow& w) {
    const double soc = socEnergyWh(w);
    if (!hasSoC(w, soc) || !(w.totalEnergyWh > 0)) return 0;
    // Not clamped. Example: 10 Wh total at fraction 0.6 over 4 Wh of chip energy gives 1.5.
    return w.totalEnergyWh * managedFraction(w) / soc;
}

double EnergyWindowShares::railTickShare(const EnergyWindow& w) {
    // A window with no activity ticks gives 0 instead of dividing by zero.
    if (w.activityTickCount < 1) return 0;
    return static_cast<double>(w.railTickCount) / static_cast<double>(w.activityTickCount);
}

bool EnergyWindowShares::isUsableMeasurement(const EnergyWindow& w) {
    return w.isMeasurementValid && w.durationSeconds >= usableSeconds && w.totalEnergyWh > 0;
}

bool EnergyWindowShares::isUsableForFloorRegression(const EnergyWindow& w) {
    return w.isCompleted && isUsableMeasurement(w) && w.avgWatts > 0;
}

} // namespace vantorel
