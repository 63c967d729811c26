/*
 * Builds the consumption list from stored energy windows. makeConsumptionModel asks floorBounds
 * for the current display's idle-floor band and reads the live battery's remaining minutes, then
 * hands both to the aggregation service, which returns per-group impacts. groups turns each impact
 * into a row, and processes does the same for each process impact inside it. makeConsumptionModel
 * also sums the usable windows into coverage and average power. Finally, it feeds the finished
 * model's own pool sums into the aggregation's stretch factor twice, once for each end of the
 * floor band.
 */
#include "core/viewmodel/ConsumptionModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "core/pipeline/EnergyWindowShares.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/platform/ApplicationScopes.h"
#include "core/platform/ProcessProbe.h"
#include "core/sensors/AppLiveness.h"
#include "core/sensors/LiveBatteryService.h"

namespace vantorel {
namespace {

// Turns a percentage into a fraction capped at 1, so 40 gives 0.4 and 150 gives 1.0. A negative
// percentage passes through uncapped.
double fraction(double percent) { return std::min(percent / 100.0, 1.0); }

} // namespace

ConsumptionModelBuilder::ConsumptionModelBuilder(Dependencies dependencies) : deps_(std::move(dependencies)) {}

std::optional<ConsumptionModelBuilder::FloorBounds> ConsumptionModelBuilder::floorBounds() const {
    // The display reader is needed as well as the store, because the display's regression key
    // picks which regression to ask. Without either one, the caller falls back to the fixed band.
    if (!deps_.floorRegression || !deps_.displayState) return std::nullopt;
    const auto bounds = deps_.floorRegression->floorBounds(deps_.displayState().regressionKey());
    if (!bounds) return std::nullopt;
    // Copies the service's low and high ends into the builder's FloorBounds alias.
    return FloorBounds{bounds->low, bounds->high};
}

std::vector<ConsumptionViewModel::Process>
ConsumptionModelBuilder::processes(const std::vector<ProcessHistoricalImpact>& impacts) {
    std::vector<ConsumptionViewModel::Process> out;
    // Each impact yields exactly one row, in the impacts' order.
    out.reserve(impacts.size());
    for (const auto& p : impacts) {
        // A missing saved-minutes projection becomes 0 minutes, and hasProjection records that
        // none existed, so a real zero can be told apart from an absent projection. The process
        // name also serves as its id.
        out.push_back(ConsumptionViewModel::Process{
            .id = p.name,
            .name = p.name,
            .equivalentMinutes = p.savedMinutes.value_or(0),
            .equivalentMinutesHigh = p.savedMinutesHigh.value_or(0),
            .spentMinutes = p.equivalentMinutes,
            .consumedFraction = fraction(p.consumedPct),
            .appEnergyFraction = fraction(p.appEnergyPct),
            .isActive = p.isActive,
            .hasProjection = p.savedMinutes.has_value(),
            .pid = p.pid,
            .path = p.path,
        });
    }
    return out;
}

std::vector<ConsumptionViewModel::Group>
ConsumptionModelBuilder::groups(const std::vector<GroupHistoricalImpact>& impacts) const {
    // The session's applications, read at most once for the whole list.
    std::vector<RunningApplication> running;
    // Set once the running applications have been read. The read happens lazily, only when some
    // group's bundle identifiers need it, so a list where no group needs it never queries the
    // session.
    bool read = false;
    const auto isRunning = [&](const GroupHistoricalImpact& g) {
        // Without either reader, every row is reported as not running.
        if (!deps_.applications || !deps_.probe) return false;
        if (!read && AppLiveness::needsApplications(g.bundleIDs)) {
            running = deps_.applications->runningApplications();
            read = true;
        }
        // Later groups reuse the list fetched for an earlier one, even if applications started or
        // quit in between.
        return AppLiveness::isRunning(g.bundleIDs, g.pids, running, *deps_.probe);
    };
    std::vector<ConsumptionViewModel::Group> out;
    out.reserve(impacts.size());
    for (const auto& g : impacts) {
        // isRunning and the process rows are computed per row during building. The other fields
        // copy the impact, with absent projections turned into 0 just as in processes.
        out.push_back(ConsumptionViewModel::Group{
            .id = g.key,
            .name = g.name,
            .equivalentMinutes = g.savedMinutes.value_or(0),
            .equivalentMinutesHigh = g.savedMinutesHigh.value_or(0),
            .spentMinutes = g.equivalentMinutes,
            .consumedFraction = fraction(g.consumedPct),
            .appEnergyFraction = fraction(g.appEnergyPct),
            .isActive = g.isActive(),
            .hasProjection = g.savedMinutes.has_value(),
            .isHardware = g.isHardware,
            .isSystem = g.isSystem,
            .isUnattributed = g.isUnattributed,
            .iconPath = g.iconPath,
            .activity = g.activity,
            .savingsTrusted = g.savingsTrusted,
            .savedPctOfLife = g.savedPctOfLife,
            .isRunning = isRunning(g),
            .bundleIDs = g.bundleIDs,
            .pids = g.pids,
            .identities = g.identities,
            .processes = processes(g.processHistoricalImpacts),
            .watts = g.watts,
            .wattsLow = g.wattsLow,
            .stretchLow = g.stretchLow,
            .stretchHigh = g.stretchHigh,
            .breakdown = g.breakdown,
        });
    }
    return out;
}

ConsumptionViewModel ConsumptionModelBuilder::makeConsumptionModel(const std::vector<EnergyWindow>& windows,
                                                                   int minWindows) const {
    // Read once and used twice: it goes to the aggregation here and sets the stretch factors
    // below.
    const auto bounds = floorBounds();
    std::optional<double> promiseBaseMinutes;
    // The live battery's remaining minutes are the base the promises are measured against. When no
    // live sample exists, the aggregation gets no base.
    if (const auto live = deps_.liveBattery.current()) promiseBaseMinutes = live->snapshot.timeRemainingMin;
    const auto impacts = deps_.aggregation.historicalGroupImpact(windows, bounds, minWindows, promiseBaseMinutes);

    double usableSeconds = 0;
    double usableWh = 0;
    // Only windows that pass isUsableMeasurement count toward coverage and power. For example, two
    // usable 1800 s windows of 5 Wh each give 60 covered minutes, 1 hour, and 10 W.
    for (const auto& w : windows) {
        if (!EnergyWindowShares::isUsableMeasurement(w)) continue;
        usableSeconds += w.durationSeconds;
        usableWh += w.totalEnergyWh;
    }
    const double hours = usableSeconds / 3600;

    ConsumptionViewModel model{
        .kind = ConsumptionViewModel::Kind::makeGrouped(groups(impacts)),
        .excludedKeys = deps_.hiddenApps.keys(),
        .coveredMinutes = usableSeconds / 60,
        .periodWatts = hours > 0 ? usableWh / hours : 0,
        .horizonMinutes = deps_.aggregation.horizonMinutes(windows),
    };

    // Without regression bounds, the fixed fallbackFloorBounds band of 4.5 and 8.5 is used for the
    // stretch.
    const auto [low, high] = bounds.value_or(fallbackFloorBounds);
    // Without an own bundle identifier, no group counts as this application. The view points into
    // deps_, so it lives as long as the builder does.
    const std::optional<std::string_view> own =
        deps_.ownBundleID ? std::optional<std::string_view>(*deps_.ownBundleID) : std::nullopt;
    // The sum of every row's watts, hidden and baseline rows included, taken from the list just
    // built.
    const double machineWatts = model.machineWatts();
    // Quitting every candidate: the low stretch takes the low pool against
    // the high floor, the high stretch the reverse.
    model.poolStretchLow = deps_.aggregation.stretchFactor(machineWatts, model.promisePoolWattsLow(own), high);
    model.poolStretchHigh = deps_.aggregation.stretchFactor(machineWatts, model.promisePoolWatts(own), low);
    return model;
}

} // namespace vantorel
