#pragma once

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

class ApplicationScopes;
class FloorRegressionStore;
class LiveBatteryService;
class ProcessProbe;

// Turns stored energy windows into the consumption list the popover and the
// statistics buckets show. Runs on the content view model's queue: the
// battery service, the floor store and the preferences behind the hidden
// keys lock; the display reader, the applications reader and the probe read
// the machine and must be ones no other thread uses at the same time.
class ConsumptionModelBuilder {
public:
    using FloorBounds = EnergyAggregationServiceProtocol::FloorBounds;
    struct Dependencies {
        const EnergyAggregationServiceProtocol& aggregation;
        const LiveBatteryService& liveBattery;
        HiddenAppsStore hiddenApps;
        // Absent: no idle-floor bounds, the fixed fallback band is used.
        const FloorRegressionStore* floorRegression = nullptr;
        // The display configuration now; it picks the floor regression.
        std::function<DisplayState()> displayState{};
        // Whether a group runs: the session's applications, read once per
        // list, and the process probe. Without them no group runs.
        ApplicationScopes* applications = nullptr;
        ProcessProbe* probe = nullptr;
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
