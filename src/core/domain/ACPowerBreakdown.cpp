/*
 * Reduces the live power split to the figures the screens show. It produces whole-watt values that
 * add up, the row to offer for quitting, and copies with chosen rows hidden. The baseline is
 * rounded machine watts minus the rounded app rows. Graphics, CPU without owner, and screen and
 * system are then carved from it in that order, each capped by what remains.
 */
#include "core/domain/ACPowerBreakdown.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vantorel {
namespace {

// Nearest whole number, ties to even; a non-finite figure counts as 0.
double whole(double x) {
    if (!std::isfinite(x)) return 0.0;
    const double r = std::round(x);
    // std::round sends halves away from zero, so exact halves are redirected to the even
    // neighbour: 2.5 → 2, 3.5 → 4, -2.5 → -2.
    if (std::abs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<ACPowerBreakdown::Row> ACPowerBreakdown::actionableHero(std::optional<std::string_view> ownBundleID) const {
    // A row must draw at least a quarter of the shortfall and never less than 2 W: a 20 W deficit
    // needs 5 W, a 4 W one needs 2 W. A NaN watts value fails the test.
    const double threshold = std::max(0.25 * deficitWatts(), 2.0);
    for (const auto& row : rows) {
        if (!row.isRunning || !(row.watts >= threshold)) continue;
        if (ownBundleID && std::any_of(row.bundleIDs.begin(), row.bundleIDs.end(),
                                       [&](const std::string& b) { return equalsIgnoringCase(b, *ownBundleID); }))
            continue;
        return row;
    }
    return std::nullopt;
}

double ACPowerBreakdown::wholeAppsWatts() const {
    double sum = 0;
    for (const auto& row : rows) sum += whole(row.watts);
    return sum;
}

// Example: machine 30.4 W with rows of 12.5 and 7.5 W rounds to 30, 12 and 8, leaving a 10 W
// baseline; apps above the machine leave 0.
double ACPowerBreakdown::wholeBaselineWatts() const { return std::max(0.0, whole(machineWatts) - wholeAppsWatts()); }

double ACPowerBreakdown::wholeGraphicsWatts() const { return std::min(whole(graphicsWatts), wholeBaselineWatts()); }

double ACPowerBreakdown::wholeCPUWithoutOwnerWatts() const {
    const double left = std::max(0.0, wholeBaselineWatts() - wholeGraphicsWatts());
    return std::min(whole(cpuWithoutOwnerWatts), left);
}

double ACPowerBreakdown::wholeScreenAndSystemWatts() const {
    return std::max(0.0, wholeBaselineWatts() - wholeGraphicsWatts() - wholeCPUWithoutOwnerWatts());
}

double ACPowerBreakdown::wholeDeficitWatts() const { return whole(machineWatts) - whole(adapterWatts); }

ACPowerBreakdown ACPowerBreakdown::excluding(const std::set<std::string, std::less<>>& ids) const {
    if (ids.empty()) return *this;
    std::vector<Row> kept;
    for (const auto& row : rows)
        if (!ids.contains(row.id)) kept.push_back(row);
    if (kept.size() == rows.size()) return *this;
    double keptWatts = 0;
    for (const auto& row : kept) keptWatts += row.watts;
    ACPowerBreakdown out = *this;
    out.rows = std::move(kept);
    out.totalAppCount.reset();
    out.baselineWatts = std::max(0.0, machineWatts - keptWatts);
    return out;
}

} // namespace vantorel
