#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/domain/ProcessEnergy.h"
#include "core/platform/ProcessIdentity.h"
#include "core/pipeline/SeriesSample.h"

namespace vantorel {

// What every historical figure of the aggregation starts from: the usable
// windows of one call and the sums over them. Lives for one call only; the
// windows are the caller's, referenced, never copied.
struct BaseMetrics {
    // A series' mean draw over the prediction horizon, its band, and in how
    // many horizon windows the series had a sample.
    struct Draw {
        double watts = 0;
        double low = 0;
        double high = 0;
        int observations = 0;
        bool operator==(const Draw&) const = default;
    };
    using ShareOfWindow = double (*)(const EnergyWindow&);
    // The process keys of the windows, hashed once per call: every key in
    // first-seen order and, per window and process, the index of its key.
    struct KeyIndex {
        std::vector<std::string_view> keys{};
        std::vector<std::vector<std::uint32_t>> ofProcess{};
        static KeyIndex of(const std::vector<const EnergyWindow*>& windows);
    };

    std::vector<ProcessEnergy> aggregated{};       // whole pool energy per process key (CPU and GPU)
    std::vector<const EnergyWindow*> windows{};    // the usable windows, oldest first
    double hardwareWh = 0;
    double unattributedWh = 0;
    double aneWh = 0;
    double unownedGpuWh = 0;
    double cpuUnattributedWh = 0;
    std::map<std::string, double> blockWh{};
    double appPoolWh = 0;
    std::unordered_map<std::string, std::vector<ProcessIdentity>> livePIDs{};
    double avgW = 0;
    double periodMinutes = 0;
    double totalSysWh = 0;
    std::optional<double> remainingWh{};
    std::optional<double> promiseBaseMinutes{};
    std::size_t predictionStart = 0;
    double predictionSystemW = 0;
    std::size_t recentWindowCount = 1;
    bool savingsTrusted = false;
    KeyIndex keyIndex{};

    // Battery time left in minutes: the caller's promise, else the smoothed
    // remaining energy at the recent draw; none without either.
    std::optional<double> promiseTTEMinutes() const;
    // series has one slot per window (shorter counts the rest as absent).
    Draw horizonDraw(const std::vector<std::optional<SeriesSample>>& series, double floorWatts) const;
    // The recent draw of one share of the pool (graphics, CPU without owner).
    double horizonWatts(ShareOfWindow share) const;
};

} // namespace vantorel
