#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/HiddenAppsStore.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/GroupHistoricalImpact.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/sensors/DisplayState.h"
#include "core/viewmodel/ConsumptionViewModel.h"

namespace vantorel {

class FloorRegressionStore;
class LiveBatteryService;

// Turns stored energy windows into the consumption list the popover and the
// statistics buckets show. Runs on the content view model's queue: every
// collaborator it reads is safe from there (the battery service and the
// floor store lock, the hidden keys are read from the preferences), and the
// liveness check must be one no other thread calls at the same time.
class ConsumptionModelBuilder {
public:
    using FloorBounds = EnergyAggregationServiceProtocol::FloorBounds;
    // Whether a group's applications or processes run now.
    using LivenessCheck =
        std::function<bool(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids)>;

    struct Dependencies {
        const EnergyAggregationServiceProtocol& aggregation;
        const LiveBatteryService& liveBattery;
        HiddenAppsStore hiddenApps;
        // Absent: no idle-floor bounds, the fixed fallback band is used.
        const FloorRegressionStore* floorRegression = nullptr;
        // The display configuration now; it picks the floor regression.
        std::function<DisplayState()> displayState{};
        LivenessCheck isRunning{};
        // This application's own bundle identifier, kept out of the promises.
        std::optional<std::string> ownBundleID{};
    };

    // The band assumed for the idle floor when no regression gives one.
    static constexpr FloorBounds fallbackFloorBounds{4.5, 8.5};

    explicit ConsumptionModelBuilder(Dependencies dependencies);

    // The groups in the aggregation's order, with the period's coverage,
    // power, horizon and the pool's stretch. Empty groups when fewer than
    // minWindows usable windows.
    ConsumptionViewModel makeConsumptionModel(const std::vector<EnergyWindow>& windows, int minWindows) const;

    // The idle-floor band of the current display configuration; absent
    // without a floor store or before its regression is trustworthy.
    std::optional<FloorBounds> floorBounds() const;

    std::vector<ConsumptionViewModel::Group> groups(const std::vector<GroupHistoricalImpact>& impacts) const;
    static std::vector<ConsumptionViewModel::Process> processes(const std::vector<ProcessHistoricalImpact>& impacts);

private:
    Dependencies deps_;
};

} // namespace vantorel
