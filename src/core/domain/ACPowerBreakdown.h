#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/ProcessIdentity.h"

namespace vantorel {

// The live split of machine power on mains: application rows, and the
// baseline split into graphics, CPU without an owner, and screen and system.
struct ACPowerBreakdown {
    struct Row {
        std::string id{};               // the application group's key
        std::string name{};
        std::optional<std::string> iconPath{};
        double watts = 0;
        std::vector<std::string> bundleIDs{};
        std::vector<std::int32_t> pids{};
        bool isRunning = false;
        std::vector<ProcessIdentity> identities{}; // each of pids as sampled: what a quit may signal

        bool operator==(const Row&) const = default;
    };

    double machineWatts = 0;
    double adapterWatts = 0;
    std::vector<Row> rows{};                  // largest first, cut to the builder's top count
    std::optional<std::int64_t> totalAppCount{}; // rows before the cut; absent after exclusions
    double baselineWatts = 0;
    double measuredSeconds = 0;
    double graphicsWatts = 0;
    double cpuWithoutOwnerWatts = 0;

    double deficitWatts() const { return machineWatts - adapterWatts; }
    // The running row the charging screen offers to quit when the adapter falls
    // short; never a row of this application (ownBundleID, compared without case).
    std::optional<Row> actionableHero(std::optional<std::string_view> ownBundleID) const;

    // Whole-watt figures that add up as shown: apps + baseline = machine, and
    // graphics + CPU without owner + screen and system = baseline. Rounding
    // goes to the nearest whole watt, ties to even.
    double wholeBaselineWatts() const;
    double wholeGraphicsWatts() const;
    double wholeScreenAndSystemWatts() const;
    double wholeCPUWithoutOwnerWatts() const;
    double wholeAppsWatts() const;
    double wholeDeficitWatts() const;

    // Hides the chosen rows; their watts move into the baseline.
    ACPowerBreakdown excluding(const std::set<std::string, std::less<>>& ids) const;

    bool operator==(const ACPowerBreakdown&) const = default;
};

} // namespace vantorel
