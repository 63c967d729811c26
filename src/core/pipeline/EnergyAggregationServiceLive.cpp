// One live sample: application groups in nanojoules, and the split of the machine's watts on mains.
#include <algorithm>
#include <cmath>

#include "core/domain/CollectionExtensions.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyWindowShares.h"
#include "core/support/LastPathComponent.h"

namespace vantorel {

namespace {
// Converts nanojoules to watt-hours: 1 nJ is 1e-9 J and 1 Wh is 3600 J, so 3.6e12 nJ becomes 1 Wh.
constexpr double whPerNJ = 1e-9 / 3600;

// A counter sample with a figure that is not finite tells nothing; it counts as absent.
std::optional<ManagedPowerProvider::Sample> finiteSample(const std::optional<ManagedPowerProvider::Sample>& s) {
    // An absent sample, or one whose CPU, GPU or ANE figure is NaN or infinite, yields nullopt, so
    // later code treats it as no counter reading.
    if (!s || !std::isfinite(s->cpuWh) || !std::isfinite(s->gpuWh) || !std::isfinite(s->aneWh)) return std::nullopt;
    return s;
}
} // namespace

// Builds one ProcessEnergyImpact per snapshot, using the bundle ID as identifier or the path when
// there is none, and hands them to grouping_. Energy stays in raw nanojoules, so each group's
// energy is the nanojoule sum of its members.
std::vector<GroupEnergyImpact> EnergyAggregationService::groupedByEnergyNJ(
    const std::vector<ProcessUsageSnapshot>& processes) const {
    std::vector<ProcessEnergyImpact> consumers;
    consumers.reserve(processes.size());
    for (const ProcessUsageSnapshot& s : processes) {
        ProcessEnergyImpact c;
        c.id = s.bundleID ? *s.bundleID : s.path;
        c.timestamp = s.timestamp;
        c.name = lastPathComponent(s.path);
        c.pid = s.pid;
        c.ppid = s.ppid;
        c.startTicks = s.startTicks;
        c.path = s.path;
        c.bundleID = s.bundleID;
        c.ownerPath = s.ownerPath;
        c.ownerBundleID = s.ownerBundleID;
        c.isSystem = s.isSystem;
        c.energy = static_cast<double>(s.energyNJ);
        consumers.push_back(std::move(c));
    }
    return grouping_->group(consumers);
}

// Gives the fraction of the managed pool credited to named processes: visible energy in Wh, capped
// at cpuWh, over cpuWh plus the unattributed part. Example: cpuWh 2, unattributed 2, visible 3 Wh
// gives min(3, 2) / 4 = 0.5. With no sample, or a total that is zero or NaN, the whole pool goes
// to named processes.
double EnergyAggregationService::namedShareOfPool(const std::optional<ManagedPowerProvider::Sample>& managed,
                                                  double visibleNJ) {
    if (!managed) return 1;
    const double total = managed->cpuWh + managed->unattributedWh();
    if (!(total > 0)) return 1;
    const double share = std::min(visibleNJ * whPerNJ, managed->cpuWh) / total;
    // The negated comparison also catches NaN, which then counts as no share. The upper clamp
    // keeps the result at or below 1.
    if (!(share >= 0)) return 0;
    return std::min(share, 1.0);
}

// Splits the unnamed watts into graphics (first) and CPU without owner (second), in proportion to
// the CPU energy left after the visible processes. Example: cpu 3 Wh, visible 1 Wh, gpu 1, ane 0
// gives cpuRest 2, d 3 and c 2/3, so 6 unnamed W become 2 W graphics and 4 W CPU. ANE energy
// counts on the graphics side. With no usable sample, all of it goes to graphics.
EnergyAggregationService::UnnamedSplit EnergyAggregationService::unnamedSplit(
    const std::optional<ManagedPowerProvider::Sample>& managed, double visibleNJ, double unnamed) {
    if (!managed || !(managed->cpuWh + managed->gpuWh + managed->aneWh > 0)) return {unnamed, 0};
    const double cpuRest = std::max(managed->cpuWh - visibleNJ * whPerNJ, 0.0);
    const double d = cpuRest + managed->gpuWh + managed->aneWh;
    if (!(d > 0)) return {unnamed, 0};
    const double c = cpuRest / d;
    return {unnamed * (1 - c), unnamed * c};
}

// Splits machineWatts into per-group rows and a baseline. It returns nullopt when machine watts
// are not positive and finite, adapter watts are below 1 or not finite, there are no processes,
// the visible energy is not positive, or no group carries positive weight.
std::optional<ACPowerBreakdown> EnergyAggregationService::acBreakdown(
    const std::vector<ProcessUsageSnapshot>& processes, const std::map<std::string, double>& accumulatedEnergy,
    double machineWatts, double adapterWatts, double floorWatts,
    const std::optional<ManagedPowerProvider::Sample>& managedSample, int topN, double measuredSeconds) const {
    if (!std::isfinite(machineWatts) || !(machineWatts > 0)) return std::nullopt;
    if (!std::isfinite(adapterWatts) || !(adapterWatts >= 1)) return std::nullopt;
    double visibleNJ = 0;
    for (const ProcessUsageSnapshot& p : processes) visibleNJ += static_cast<double>(p.energyNJ);
    if (processes.empty() || !(visibleNJ > 0)) return std::nullopt;

    const std::optional<ManagedPowerProvider::Sample> managed = finiteSample(managedSample);
    // Only machineWatts times this fraction (poolWatts below) is shared among groups and the
    // unnamed split. The rest ends up in the baseline.
    const double poolFraction = EnergyWindowShares::managedFraction(machineWatts, floorWatts);
    const double namedShare = namedShareOfPool(managed, visibleNJ);
    const std::vector<GroupEnergyImpact> groups = groupedByEnergyNJ(processes);

    // Weights: the energy accumulated since the last interruption, else this sample's.
    std::vector<double> weights(groups.size());
    double totalWeight = 0;
    // Accumulated sums are looked up by group id. A group missing from the map weighs 0, but the
    // others still share only their own total.
    if (!accumulatedEnergy.empty()) {
        if (groups.empty()) return std::nullopt;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const auto it = accumulatedEnergy.find(groups[i].id);
            // A sum that is not finite cannot be shared out; it weighs nothing.
            weights[i] = it != accumulatedEnergy.end() && std::isfinite(it->second) ? it->second : 0;
            totalWeight += weights[i];
        }
    } else {
        for (std::size_t i = 0; i < groups.size(); ++i) weights[i] = groups[i].energy;
        // The group energies are sums of the same nanojoule figures, so their total equals
        // visibleNJ.
        totalWeight = visibleNJ;
    }
    if (!(totalWeight > 0)) return std::nullopt;

    const double poolWatts = machineWatts * poolFraction;
    const double namedWatts = poolWatts * namedShare;

    // The system group keeps its weight in the total: its part ends up in the baseline.
    std::vector<ACPowerBreakdown::Row> rows;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const GroupEnergyImpact& g = groups[i];
        // System groups get no row, but their weight stays in totalWeight. Their share is
        // therefore not spread over the other rows.
        if (g.isSystem) continue;
        ACPowerBreakdown::Row row;
        row.id = g.id;
        row.name = g.name;
        row.iconPath = g.appBundlePath;
        // Example: namedWatts 10 and a weight of 3 out of a total of 6 gives 5 W.
        row.watts = namedWatts * weights[i] / totalWeight;
        for (const ProcessEnergyImpact& m : g.processEnergyImpacts) {
            if (m.bundleID) row.bundleIDs.push_back(*m.bundleID);
            row.pids.push_back(m.pid);
            row.identities.push_back({m.pid, m.startTicks});
        }
        // Without an isRunning_ callback, every row is reported as not running.
        row.isRunning = isRunning_ ? isRunning_(row.bundleIDs, row.pids) : false;
        // Rows without positive watts are dropped (before the sort, so nothing unordered reaches it).
        if (row.watts > 0) rows.push_back(std::move(row));
    }
    // Rows are sorted by watts, highest first, with compareText on the id breaking ties so equal
    // rows keep a fixed order.
    std::sort(rows.begin(), rows.end(), [](const ACPowerBreakdown::Row& a, const ACPowerBreakdown::Row& b) {
        if (a.watts != b.watts) return a.watts > b.watts;
        return compareText(a.id, b.id) < 0;
    });

    ACPowerBreakdown out;
    out.machineWatts = machineWatts;
    out.adapterWatts = adapterWatts;
    // Counts every row with positive watts before the list is cut to topN.
    out.totalAppCount = static_cast<std::int64_t>(rows.size());
    // A negative topN keeps no rows.
    rows.resize(std::min(rows.size(), static_cast<std::size_t>(std::max(topN, 0))));
    double rowsWatts = 0;
    for (const ACPowerBreakdown::Row& r : rows) rowsWatts += r.watts;
    out.rows = std::move(rows);
    // The baseline absorbs everything not in a kept row: system and cut rows, the unnamed part of
    // the pool, and watts outside the pool. The graphics and CPU-without-owner figures are parts
    // of it, not additions to it.
    out.baselineWatts = std::max(machineWatts - rowsWatts, 0.0);
    out.measuredSeconds = measuredSeconds;
    const UnnamedSplit split = unnamedSplit(managed, visibleNJ, std::max(poolWatts - namedWatts, 0.0));
    out.graphicsWatts = split.graphics;
    out.cpuWithoutOwnerWatts = split.cpu;
    return out;
}

} // namespace vantorel
