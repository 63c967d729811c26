/*
 * Describes one stored 90-second energy window: totals, the managed-pool breakdown, baseline
 * bookkeeping, per-block energies and battery readings. The fields template lists every member
 * with its stored name, so one visitor serves both writing and reading a record. pooledBlocks,
 * pooledBlockEnergyWh and ownedGPUEnergyWh derive sums from the stored data.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/ProcessEnergy.h"
#include "core/support/Instant.h"

namespace vantorel {

// One 90-second energy window of the measuring loop, on battery.
struct EnergyWindow {
    // Name of the table that records of this type are stored in.
    static constexpr std::string_view table = "energyWindow";

    std::string id{};                   // timestamp.identifier()
    Instant timestamp{};                // on the 90 s grid
    double totalEnergyWh = 0;
    double avgWatts = 0;
    double durationSeconds = 0;         // covered so far, at most 90
    double firstRemainingWh = 0;
    double lastRemainingWh = 0;
    // Per-process energy for the window; ownedGPUEnergyWh totals its gpuWh values.
    std::vector<ProcessEnergy> processEnergyList{};
    double managedEnergyWh = 0;         // cpu + unattributed + cpu-unattributed
    double cpuManagedEnergyWh = 0;
    double unattributedManagedEnergyWh = 0;
    double gpuManagedEnergyWh = 0;
    double aneManagedEnergyWh = 0;
    double cpuUnattributedManagedEnergyWh = 0;
    double baselineWatts = 0;
    std::int32_t collectorPID = 0;
    std::int64_t processEnergyNJTotal = 0;
    std::int32_t activityTickCount = 0;
    std::int64_t baselineSource = 0;    // 0 prior, 1 anchor, 2 rail, 3 relaxing
    std::int64_t baselineConfidence = 0; // 0 low, 1 normal
    double baselineWattsMean = 0;
    std::int32_t priorTickCount = 0;
    std::int32_t anchorTickCount = 0;
    std::int32_t railTickCount = 0;
    std::int32_t clampTickCount = 0;
    double lastRawRemainingWh = 0;
    std::int64_t coalitionRemainderNJ = 0;
    bool coalitionMeasured = false;
    std::map<std::string, double> blockEnergyWh{}; // "video", "camera", "display", "memory", "ports"
    std::optional<Instant> sessionStartedAt{};
    double uptimeSeconds = 0;
    double lastRawRemainingMAh = 0;
    double firstChargePercent = 0;
    double lastChargePercent = 0;
    bool isMeasurementValid = true;
    double backlightMicroAmps = 0;
    double displayOnFraction = 0;
    std::int64_t externalDisplayCount = 0;
    bool managedMeasured = false;
    bool isCompleted = false;

    // The blocks whose energy belongs to the managed pool.
    static const std::set<std::string>& pooledBlocks();
    // Sum of blockEnergyWh over the pooled names only: video, camera and ports.
    double pooledBlockEnergyWh() const;
    double ownedGPUEnergyWh() const;

    // Defaulted equality compares every member, including the process list and block map.
    bool operator==(const EnergyWindow&) const = default;

    // Self is deduced as const or non-const, so the same list serves saving and loading. A member
    // left out here is neither stored nor read back, yet operator== still compares it.
    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("timestamp", r.timestamp);
        v("totalEnergyWh", r.totalEnergyWh);
        v("avgWatts", r.avgWatts);
        v("durationSeconds", r.durationSeconds);
        v("firstRemainingWh", r.firstRemainingWh);
        v("lastRemainingWh", r.lastRemainingWh);
        v("processEnergyList", r.processEnergyList);
        v("managedEnergyWh", r.managedEnergyWh);
        v("cpuManagedEnergyWh", r.cpuManagedEnergyWh);
        v("unattributedManagedEnergyWh", r.unattributedManagedEnergyWh);
        v("gpuManagedEnergyWh", r.gpuManagedEnergyWh);
        v("aneManagedEnergyWh", r.aneManagedEnergyWh);
        v("cpuUnattributedManagedEnergyWh", r.cpuUnattributedManagedEnergyWh);
        v("baselineWatts", r.baselineWatts);
        v("collectorPID", r.collectorPID);
        v("processEnergyNJTotal", r.processEnergyNJTotal);
        v("activityTickCount", r.activityTickCount);
        v("baselineSource", r.baselineSource);
        v("baselineConfidence", r.baselineConfidence);
        v("baselineWattsMean", r.baselineWattsMean);
        v("priorTickCount", r.priorTickCount);
        v("anchorTickCount", r.anchorTickCount);
        v("railTickCount", r.railTickCount);
        v("clampTickCount", r.clampTickCount);
        v("lastRawRemainingWh", r.lastRawRemainingWh);
        v("coalitionRemainderNJ", r.coalitionRemainderNJ);
        v("coalitionMeasured", r.coalitionMeasured);
        v("blockEnergyWh", r.blockEnergyWh);
        v("sessionStartedAt", r.sessionStartedAt);
        v("uptimeSeconds", r.uptimeSeconds);
        v("lastRawRemainingMAh", r.lastRawRemainingMAh);
        v("firstChargePercent", r.firstChargePercent);
        v("lastChargePercent", r.lastChargePercent);
        v("isMeasurementValid", r.isMeasurementValid);
        v("backlightMicroAmps", r.backlightMicroAmps);
        v("displayOnFraction", r.displayOnFraction);
        v("externalDisplayCount", r.externalDisplayCount);
        v("managedMeasured", r.managedMeasured);
        v("isCompleted", r.isCompleted);
    }
};

} // namespace vantorel
