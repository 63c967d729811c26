#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/alerts/PassiveReceiptService.h"
#include "core/domain/AppActivity.h"
#include "core/domain/AppHistoryProcess.h"
#include "core/domain/EnergyBreakdownItem.h"
#include "core/domain/LiveShares.h"
#include "core/platform/ProcessIdentity.h"
#include "core/support/Instant.h"
#include "core/viewmodel/PeriodConsumption.h"

namespace vantorel {

// Where the machine's energy went: one row per application group plus the
// baseline rows. A pure value: every list below is computed on each call.
//
// "This application" is told by its own bundle identifier, handed in by the
// caller (`ownBundleID`); without one no group is this application.
struct ConsumptionViewModel {
    using OwnBundleID = std::optional<std::string_view>;
    // Whether an application bundle (a desktop entry's path) runs now.
    using BundlePathLiveness = std::function<bool(const std::string& bundlePath)>;

    // One process row of an application.
    struct Process {
        std::string id{};
        std::string name{};
        double equivalentMinutes = 0;
        double equivalentMinutesHigh = 0;
        double spentMinutes = 0;
        double consumedFraction = 0;   // the process's part of the application's energy
        double appEnergyFraction = 0;
        bool isActive = false;
        bool hasProjection = false;
        std::int32_t pid = 0;
        std::string path{};

        // A row from an application-history process; its energy is not carried.
        static Process from(const AppHistoryProcess& p) {
            return Process{.id = p.name,
                           .name = p.name,
                           .consumedFraction = p.appEnergyPct / 100.0,
                           .appEnergyFraction = p.appEnergyPct / 100.0};
        }

        bool operator==(const Process&) const = default;
    };

    // One consumer row.
    struct Group {
        std::string id{};              // a group key, or "hardware", "unattributed-cpu", "unattributed-gpu-ane"
        std::string name{};
        double equivalentMinutes = 0;
        double equivalentMinutesHigh = 0;
        double spentMinutes = 0;
        double consumedFraction = 0;
        double appEnergyFraction = 0;
        bool isActive = false;
        bool hasProjection = false;
        bool isHardware = false;
        bool isSystem = false;
        bool isUnattributed = false;
        std::optional<std::string> iconPath{};
        AppActivity activity = AppActivity::ongoing;
        bool savingsTrusted = false;
        std::optional<double> savedPctOfLife{};
        bool isRunning = false;
        std::vector<std::string> bundleIDs{};
        std::vector<std::int32_t> pids{};
        std::vector<ProcessIdentity> identities{}; // each of pids as sampled: what a quit may signal
        std::vector<Process> processes{};
        double watts = 0;
        double wattsLow = 0;
        std::optional<double> stretchLow{};
        std::optional<double> stretchHigh{};
        std::vector<EnergyBreakdownItem> breakdown{};

        bool isBaseline() const { return isHardware || isSystem || isUnattributed; }
        // One of its bundle identifiers is ours, compared without case.
        bool isSelf(OwnBundleID ownBundleID) const;
        // The minutes quitting it would give back, when that promise holds.
        std::optional<double> minutesBack(OwnBundleID ownBundleID) const;

        // A row from a live share: active, ongoing, no projection.
        static Group live(std::string id, std::string name, std::optional<std::string> iconPath,
                          double consumedFraction, double watts, bool isHardware, bool isRunning);

        bool operator==(const Group&) const = default;
    };

    // The one case: a grouped list.
    struct Kind {
        std::vector<Group> grouped{};
        static Kind makeGrouped(std::vector<Group> groups) { return Kind{std::move(groups)}; }
        bool isListEmpty() const { return grouped.empty(); }
        bool operator==(const Kind&) const = default;
    };

    Kind kind{};
    std::set<std::string> excludedKeys{};
    double coveredMinutes = 0;
    double periodWatts = 0;
    double horizonMinutes = 0;
    std::optional<double> poolStretchLow{};
    std::optional<double> poolStretchHigh{};

    const std::vector<Group>& groupList() const { return kind.grouped; }

    // Sum of watts over every group, hidden ones included.
    double machineWatts() const;
    // Application rows not hidden: watts descending, then name, then id.
    std::vector<Group> appGroups() const;
    double poolWatts() const;
    // Application rows that run now.
    std::vector<Group> actionableGroups() const;
    // Running application rows other than this application.
    std::vector<Group> quitCandidates(OwnBundleID ownBundleID = std::nullopt) const;
    double promisePoolWatts(OwnBundleID ownBundleID = std::nullopt) const;
    double promisePoolWattsLow(OwnBundleID ownBundleID = std::nullopt) const;
    bool poolSavingsTrusted(OwnBundleID ownBundleID = std::nullopt) const;
    // The first quit candidate when it is worth naming; later ones never are.
    std::optional<Group> biggestWin(OwnBundleID ownBundleID = std::nullopt) const;
    // Hidden application rows, in list order; a hidden baseline row is not one.
    std::vector<Group> hiddenGroups() const;
    std::vector<Group> baselineGroups() const;
    double baselineFraction() const;
    bool hasBaseline() const { return baselineFraction() > 0; }
    std::optional<Group> cpuWithoutOwnerGroup() const;
    std::optional<Group> unattributedGroup() const;
    // The slim form of the statistics pages; watts from the period's power.
    PeriodConsumption asPeriod() const;

    // A list from the live shares at the machine's watts; absent without
    // positive watts or without shares. A share with an icon runs when its
    // bundle does; the rest of the pool becomes the hardware row.
    static std::optional<ConsumptionViewModel> fromLive(const LiveShares& shares, std::optional<double> machineWatts,
                                                        const BundlePathLiveness& isBundleRunning);
    // The promises a list shows: running application rows with a projection,
    // this application left out.
    static std::vector<PassiveReceiptService::ShownPromise> promiseSnapshots(const std::vector<Group>& groups,
                                                                             Instant at,
                                                                             OwnBundleID ownBundleID = std::nullopt);

    bool operator==(const ConsumptionViewModel&) const = default;
};

} // namespace vantorel
