/*
 * Checks the static helpers of EnergyWindowShares that split a window's chip energy into shares
 * and decide which windows count as measurements. managedWindow builds one fixture whose four
 * managed counters sum to 0.1 Wh over 90 s. Each test reads shares off that fixture, or off a copy
 * with one field changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/pipeline/EnergyWindowShares.h"

using namespace vantorel;
using S = EnergyWindowShares;

namespace {
// Fixture with managed counters; its 10 W average against the 7.5 W mean floor gives a managed
// fraction of 0.25.
EnergyWindow managedWindow() {
    EnergyWindow w;
    w.managedMeasured = true;
    w.totalEnergyWh = 0.25;
    w.avgWatts = 10;
    w.durationSeconds = 90;
    w.baselineWattsMean = 7.5;
    w.cpuManagedEnergyWh = 0.04;
    w.unattributedManagedEnergyWh = 0.03;
    w.gpuManagedEnergyWh = 0.02;
    w.aneManagedEnergyWh = 0.01;
    w.cpuUnattributedManagedEnergyWh = 0.02;
    w.blockEnergyWh = {{"camera", 0.01}, {"memory", 0.5}};
    return w;
}
} // namespace

TEST(EnergyWindowShares, ManagedFractionClamps) {
    struct Case {
        double watts, floor, expected;
    };
    // The result is (watts minus floor) over watts, held within 0.05..0.95. For example, 10 W over
    // a 7.5 W floor gives 0.25, a 12 W floor goes to 0.05, a zero floor goes to 0.95, and a NaN
    // floor takes the low bound. Zero, negative or NaN watts give 0.
    for (const Case c : {Case{0, 5, 0}, Case{-1, 5, 0}, Case{std::nan(""), 5, 0}, Case{10, 12, 0.05},
                         Case{10, 0, 0.95}, Case{10, 7.5, 0.25}, Case{10, std::nan(""), 0.05}})
        EXPECT_DOUBLE_EQ(S::managedFraction(c.watts, c.floor), c.expected) << c.watts << " " << c.floor;

    EnergyWindow w;
    w.avgWatts = 10;
    EXPECT_DOUBLE_EQ(S::managedFraction(w), 0.25); // no floor carried: 7.5 W
    w.baselineWatts = 5;
    EXPECT_DOUBLE_EQ(S::managedFraction(w), 0.5);
    // Once set, the mean floor takes precedence over baselineWatts: (10 - 6) / 10 = 0.4.
    w.baselineWattsMean = 6;
    EXPECT_DOUBLE_EQ(S::managedFraction(w), 0.4);
}

TEST(EnergyWindowShares, SharesOfTheChipEnergy) {
    const EnergyWindow w = managedWindow();
    EXPECT_DOUBLE_EQ(w.pooledBlockEnergyWh(), 0.01); // "memory" is not pooled
    const double soc = 0.04 + 0.03 + 0.02 + 0.01;
    EXPECT_DOUBLE_EQ(S::socEnergyWh(w), soc);
    // 0.1 Wh over 90 s, which is 0.025 h, comes to 4 W.
    EXPECT_DOUBLE_EQ(S::socWatts(w), soc / (90.0 / 3600));
    EXPECT_DOUBLE_EQ(S::namedShareOfManaged(w), 0.04 / soc);
    EXPECT_DOUBLE_EQ(S::cpuUnattributedShareOfManaged(w), 0.02 / soc);
    EXPECT_DOUBLE_EQ(S::graphicsShareOfManaged(w), (0.01 + 0.02) / soc);
    EXPECT_DOUBLE_EQ(S::aneShareOfManaged(w), 0.01 / soc);
    EXPECT_DOUBLE_EQ(S::unownedGPUShareOfManaged(w), 0.02 / soc);
    // Worked: 0.25 * 0.25 = 0.0625, and 0.0625 / 0.1 = 0.625.
    EXPECT_DOUBLE_EQ(S::gpuEnergyFactor(w), 0.25 * 0.25 / soc);

    // Processes owning more GPU energy than the counter: the GPU term is 0, never negative.
    EnergyWindow owned = w;
    ProcessEnergy p;
    p.gpuWh = 0.05;
    owned.processEnergyList = {p};
    // 0.05 Wh owned against a 0.02 Wh GPU counter would leave a negative remainder if it were not
    // clamped.
    EXPECT_DOUBLE_EQ(owned.ownedGPUEnergyWh(), 0.05);
    EXPECT_DOUBLE_EQ(S::unownedGPUShareOfManaged(owned), 0);
    EXPECT_DOUBLE_EQ(S::graphicsShareOfManaged(owned), 0.01 / soc);

    // No GPU or ANE counters: graphics is the unattributed energy.
    EnergyWindow plain = w;
    plain.gpuManagedEnergyWh = 0;
    plain.aneManagedEnergyWh = 0;
    EXPECT_DOUBLE_EQ(S::graphicsShareOfManaged(plain), 0.03 / soc);

    // Numerators beyond soc clamp to 1, negative ones to 0.
    EnergyWindow odd = w;
    odd.cpuManagedEnergyWh = 5;
    odd.cpuUnattributedManagedEnergyWh = -4.95;
    EXPECT_DOUBLE_EQ(S::namedShareOfManaged(odd), 1);
    EXPECT_DOUBLE_EQ(S::cpuUnattributedShareOfManaged(odd), 0);
}

TEST(EnergyWindowShares, WithoutCountersOnlyTheNamedShareIsOne) {
    EnergyWindow w = managedWindow();
    w.managedMeasured = false;
    // With managedMeasured false, all chip energy counts as named and every other share and factor
    // is 0.
    EXPECT_EQ(S::namedShareOfManaged(w), 1);
    EXPECT_EQ(S::cpuUnattributedShareOfManaged(w), 0);
    EXPECT_EQ(S::graphicsShareOfManaged(w), 0);
    EXPECT_EQ(S::aneShareOfManaged(w), 0);
    EXPECT_EQ(S::unownedGPUShareOfManaged(w), 0);
    EXPECT_EQ(S::gpuEnergyFactor(w), 0);
}

TEST(EnergyWindowShares, UsableWindowsAndRailShare) {
    EnergyWindow w;
    w.isMeasurementValid = true;
    w.totalEnergyWh = 0.1;
    w.durationSeconds = 30;
    w.avgWatts = 12;
    // A usable measurement must be valid and last at least 30 s, so 29.9 s fails below. Floor
    // regression also needs a completed window with nonzero average watts.
    EXPECT_TRUE(S::isUsableMeasurement(w));
    EXPECT_FALSE(S::isUsableForFloorRegression(w)); // still open
    w.isCompleted = true;
    EXPECT_TRUE(S::isUsableForFloorRegression(w));
    w.avgWatts = 0;
    EXPECT_FALSE(S::isUsableForFloorRegression(w));
    w.durationSeconds = 29.9;
    EXPECT_FALSE(S::isUsableMeasurement(w));

    // With no activity ticks the share is 0 rather than a division by zero; below, 1 rail tick out
    // of 4 gives 0.25.
    EXPECT_EQ(S::railTickShare(w), 0);
    w.activityTickCount = 4;
    w.railTickCount = 1;
    EXPECT_DOUBLE_EQ(S::railTickShare(w), 0.25);
}
