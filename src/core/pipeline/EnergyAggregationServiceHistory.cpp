// Stored windows into per-application rows, the hardware rest and the parts no process owns.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "core/domain/AppActivity.h"
#include "core/domain/CollectionExtensions.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyWindowShares.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {
using S = EnergyWindowShares;

constexpr EnergyAggregationServiceProtocol::FloorBounds defaultFloors{4.5, 8.5};

// Copies the numeric figures only; key, name, activity and flags are left to the caller.
void copyFigures(GroupHistoricalImpact& row, const ProcessHistoricalImpact& f) {
    row.consumedWh = f.consumedWh;
    row.consumedPct = f.consumedPct;
    row.appEnergyPct = f.appEnergyPct;
    row.equivalentMinutes = f.equivalentMinutes;
    row.savedMinutes = f.savedMinutes;
    row.savedMinutesHigh = f.savedMinutesHigh;
    row.impactMinutes = f.impactMinutes;
    row.periodMinutes = f.periodMinutes;
    row.watts = f.watts;
    row.wattsLow = f.wattsLow;
    row.stretchLow = f.stretchLow;
    row.stretchHigh = f.stretchHigh;
}

// A program may run as several processes side by side: each such process is
// a lane of its own. A process that starts when another of the same program
// has gone takes over that one's lane, so restarts and short-lived workers
// add no rows; the lane shows its newest process.
struct Lane {
    // The process currently holding the lane; it changes when a newcomer takes the lane over.
    std::int32_t pid = 0;
    double energyWh = 0;
    // Index of the last window in which the lane's process was seen. A lane not seen in the
    // current window may be taken over.
    std::size_t lastWindow = 0;
};

// The lanes of every process key, by the key's index, with their energy
// weighted as the key's own sum is (named CPU share plus GPU).
std::vector<std::vector<Lane>> lanesOfKeys(const std::vector<const EnergyWindow*>& windows,
                                           const BaseMetrics::KeyIndex& index) {
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0; };
    std::vector<std::vector<Lane>> lanes(index.keys.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const EnergyWindow& w = *windows[i];
        const double cpuScale = S::managedFraction(w) * S::namedShareOfManaged(w);
        const double gpuFactor = S::gpuEnergyFactor(w);
        const auto energy = [&](const ProcessEnergy& p) {
            return finite(p.energyWh) * cpuScale + finite(p.gpuWh) * gpuFactor;
        };
        // Processes already in a lane first, so a newcomer never takes the lane of one still running.
        std::vector<std::size_t> newcomers;
        for (std::size_t j = 0; j < w.processEnergyList.size(); ++j) {
            const ProcessEnergy& p = w.processEnergyList[j];
            // ofProcess maps this window's j-th process to its key index, which selects that key's
            // lanes.
            auto& own = lanes[index.ofProcess[i][j]];
            // A process already holding a lane only adds its energy there.
            const auto it = std::find_if(own.begin(), own.end(), [&](const Lane& l) { return l.pid == p.pid; });
            if (it == own.end()) {
                newcomers.push_back(j);
                continue;
            }
            it->energyWh += energy(p);
            it->lastWindow = i;
        }
        for (const std::size_t j : newcomers) {
            const ProcessEnergy& p = w.processEnergyList[j];
            auto& own = lanes[index.ofProcess[i][j]];
            // The search by pid is repeated because an earlier newcomer with the same pid in this
            // window may have just opened a lane.
            auto it = std::find_if(own.begin(), own.end(), [&](const Lane& l) { return l.pid == p.pid; });
            if (it == own.end())
                it = std::find_if(own.begin(), own.end(), [&](const Lane& l) { return l.lastWindow != i; });
            // A new lane is added only when every lane of the key is busy in this window.
            if (it == own.end()) it = own.insert(own.end(), Lane{p.pid, 0, i});
            it->pid = p.pid;
            it->energyWh += energy(p);
            it->lastWindow = i;
        }
    }
    return lanes;
}

// A process's part of its program's figures.
ProcessHistoricalImpact part(ProcessHistoricalImpact f, double fraction) {
    f.consumedWh *= fraction;
    f.consumedPct *= fraction;
    f.appEnergyPct *= fraction;
    f.equivalentMinutes *= fraction;
    // Optional figures that are absent stay absent; present ones are scaled like the rest.
    for (auto* v : {&f.savedMinutes, &f.savedMinutesHigh, &f.impactMinutes, &f.stretchLow, &f.stretchHigh})
        if (*v) **v *= fraction;
    f.watts *= fraction;
    f.wattsLow *= fraction;
    return f;
}
} // namespace

std::unordered_set<std::string> EnergyAggregationService::activeProcessKeys(const WindowRefs& windows) {
    std::unordered_set<std::string> keys;
    for (const EnergyWindow* w : windows)
        for (const ProcessEnergy& p : w->processEnergyList) keys.insert(p.key());
    return keys;
}

ProcessHistoricalImpact EnergyAggregationService::makeImpact(std::string name, double energyWh,
                                                             const BaseMetrics& base, bool isActive,
                                                             const std::optional<Projection>& saving,
                                                             const std::optional<HorizonWatts>& draw) {
    ProcessHistoricalImpact r;
    r.name = std::move(name);
    r.consumedWh = energyWh;
    // Each share is 0 when its denominator is not positive. equivalentMinutes is energy at the
    // average draw: 5 Wh at 10 W gives 30 minutes.
    r.consumedPct = base.totalSysWh > 0 ? energyWh / base.totalSysWh * 100 : 0;
    r.appEnergyPct = base.appPoolWh > 0 ? energyWh / base.appPoolWh * 100 : 0;
    r.equivalentMinutes = base.avgW > 0 ? energyWh / base.avgW * 60 : 0;
    r.impactMinutes = r.equivalentMinutes;
    r.periodMinutes = base.periodMinutes;
    r.isActive = isActive;
    if (saving) {
        r.savedMinutes = saving->savedMinutes;
        r.savedMinutesHigh = saving->savedMinutesHigh;
        r.stretchLow = saving->stretchLow;
        r.stretchHigh = saving->stretchHigh;
    }
    if (draw) {
        r.watts = draw->watts;
        r.wattsLow = draw->low;
    }
    return r;
}

ProcessHistoricalImpact EnergyAggregationService::makeHardwareImpact(const BaseMetrics& base) {
    // The hardware row is marked active and has no saving or draw of its own; its watts are set
    // later by historicalGroupImpact.
    return makeImpact("Hardware", base.hardwareWh, base, true, std::nullopt, std::nullopt);
}

std::vector<GroupHistoricalImpact> EnergyAggregationService::historicalGroupImpact(
    const std::vector<EnergyWindow>& windows, std::optional<FloorBounds> floorBounds, int minWindows,
    std::optional<double> promiseBaseMinutes) const {
    const std::optional<BaseMetrics> metrics = makeBaseMetrics(windows, minWindows, promiseBaseMinutes);
    // When makeBaseMetrics finds too few usable windows, there are no rows at all.
    if (!metrics) return {};
    const BaseMetrics& base = *metrics;
    const FloorBounds floors = floorBounds.value_or(defaultFloors);

    // Active means met in the last two windows of the caller's list, usable or not.
    WindowRefs lastTwo;
    // The last two windows in the caller's order, or all of them when there are fewer.
    for (std::size_t i = windows.size() > 2 ? windows.size() - 2 : 0; i < windows.size(); ++i)
        lastTwo.push_back(&windows[i]);
    const std::unordered_set<std::string> activeKeys = activeProcessKeys(lastTwo);
    std::unordered_set<std::string> activePIDs;
    for (const EnergyWindow* w : lastTwo)
        for (const ProcessEnergy& p : w->processEnergyList) activePIDs.insert(p.windowKey());
    const auto lanes = lanesOfKeys(base.windows, base.keyIndex);
    // Maps a key to its index so that a member's lanes can be found.
    std::unordered_map<std::string_view, std::size_t> keyIndex;
    for (std::size_t k = 0; k < base.keyIndex.keys.size(); ++k) keyIndex.emplace(base.keyIndex.keys[k], k);
    const Instant reference = base.windows.back()->timestamp; // a context is never empty
    const Series series = makeSeries(base.windows, base.keyIndex);
    const std::optional<double> tte = base.promiseTTEMinutes();
    const std::size_t count = base.windows.size();

    std::vector<ProcessEnergyImpact> consumers;
    consumers.reserve(base.aggregated.size());
    for (const ProcessEnergy& p : base.aggregated) {
        // Each key's whole-pool energy becomes one consumer stamped at the newest usable window's
        // time.
        ProcessEnergyImpact c = consumer(p, reference, p.energyWh);
        c.estimatedMinutesSaved = base.avgW > 0 ? p.energyWh / base.avgW * 60 : 0;
        consumers.push_back(std::move(c));
    }

    std::vector<GroupHistoricalImpact> rows;
    // Members without a series use this empty one. Every slot then reads absent, the draw comes
    // out 0, and projectedSaving sees fewer than two observations.
    static const SeriesSlots noSeries;
    for (const GroupEnergyImpact& g : grouping_->group(consumers)) {
        double consumedWh = 0;
        std::set<std::string> keys;
        for (const ProcessEnergyImpact& m : g.processEnergyImpacts) {
            consumedWh += m.energy;
            keys.insert(m.key());
        }
        // The group's series is the slot-wise sum of its members' series.
        const SeriesSlots groupSeries = mergeSeries(keys, series, count);
        std::vector<bool> presence(groupSeries.size());
        for (std::size_t i = 0; i < groupSeries.size(); ++i) presence[i] = groupSeries[i].has_value();

        // System groups get no savings projection.
        const std::optional<Projection> projection =
            g.isSystem ? std::nullopt : projectedSaving(groupSeries, base, floors);
        const HorizonWatts draw = horizonWatts(groupSeries, base, floors);

        GroupHistoricalImpact row;
        row.key = g.id;
        row.name = g.name;
        copyFigures(row, makeImpact(g.name, consumedWh, base, false, projection, draw));
        row.activity = classifyAppActivity(presence, static_cast<std::ptrdiff_t>(base.recentWindowCount));
        // savedPctOfLife is a fraction, not a percent: 30 minutes saved of 300 left gives 0.1.
        if (tte && *tte > 0 && projection && projection->savedMinutes > 0)
            row.savedPctOfLife = projection->savedMinutes / *tte;

        for (const ProcessEnergyImpact& m : g.processEnergyImpacts) {
            const auto it = series.find(m.key());
            const SeriesSlots& own = it == series.end() ? noSeries : it->second;
            ProcessHistoricalImpact member = makeImpact(m.name, m.energy, base, activeKeys.count(m.key()) > 0,
                                                        projectedSaving(own, base, floors),
                                                        horizonWatts(own, base, floors));
            member.pid = m.pid;
            member.path = m.path;
            // A program that ran as several processes side by side lists each of them.
            const auto k = keyIndex.find(m.key());
            const std::vector<Lane>* side = k == keyIndex.end() ? nullptr : &lanes[k->second];
            double lanesWh = 0;
            if (side)
                for (const Lane& l : *side) lanesWh += l.energyWh;
            // A member with no lanes, a single lane or no lane energy is listed once with its own
            // figures.
            if (!side || side->size() < 2 || !(lanesWh > 0)) {
                row.processHistoricalImpacts.push_back(std::move(member));
            } else {
                for (const Lane& l : *side) {
                    if (!(l.energyWh > 0)) continue;
                    // Each lane gets its energy share of the member's figures: lanes of 3 Wh and 1
                    // Wh get 75 % and 25 %.
                    ProcessHistoricalImpact each = part(member, l.energyWh / lanesWh);
                    each.pid = l.pid;
                    // A lane is active when its pid appeared in the last two windows under this
                    // member's bundle id and path.
                    each.isActive = activePIDs.contains(ProcessEnergy::windowKey(m.bundleID, m.path, l.pid));
                    row.processHistoricalImpacts.push_back(std::move(each));
                }
            }

            if (m.bundleID) row.bundleIDs.push_back(*m.bundleID);
            // The live identities recorded for the key are preferred; otherwise the member's own
            // pid and start ticks are used.
            if (const auto pids = base.livePIDs.find(m.key()); pids != base.livePIDs.end()) {
                for (const ProcessIdentity& p : pids->second) {
                    row.pids.push_back(p.pid);
                    row.identities.push_back(p);
                }
            } else {
                row.pids.push_back(m.pid);
                row.identities.push_back({m.pid, m.startTicks});
            }
        }
        row.isSystem = g.isSystem;
        row.iconPath = g.appBundlePath;
        row.savingsTrusted = base.savingsTrusted;
        rows.push_back(std::move(row));
    }

    // Builds a row that is not an application: ongoing activity and the shared trust flag, with
    // figures copied in.
    const auto special = [&](std::string key, std::string name, const ProcessHistoricalImpact& figures) {
        GroupHistoricalImpact row;
        row.key = std::move(key);
        row.name = std::move(name);
        copyFigures(row, figures);
        row.activity = AppActivity::ongoing;
        row.savingsTrusted = base.savingsTrusted;
        return row;
    };

    GroupHistoricalImpact hardware = special("hardware", "Hardware", makeHardwareImpact(base));
    hardware.isHardware = true;

    // The parts of graphics work no process owns; shares are of their own total.
    struct Candidate {
        const char* id;
        std::string name;
        double wh;
        std::optional<std::string> note;
    };
    const auto block = [&](const char* name) {
        const auto it = base.blockWh.find(name);
        return it == base.blockWh.end() ? 0.0 : it->second;
    };
    const Candidate candidates[] = {
        {"ane", Strings::graphicsNeuralEngine(), base.aneWh, Strings::graphicsNeuralEngineNote()},
        {"camera", Strings::blockCamera(), block("camera"), std::nullopt},
        {"video", Strings::blockVideo(), block("video"), std::nullopt},
        {"ports", Strings::blockPorts(), block("ports"), std::nullopt},
        {"gpu-unowned", Strings::graphicsUnownedGpu(), base.unownedGpuWh, Strings::graphicsUnownedGpuNote()},
    };
    const double hours = base.periodMinutes / 60;
    std::vector<EnergyBreakdownItem> parts;
    for (const Candidate& c : candidates) {
        if (!(c.wh > 0)) continue;
        // The percentage here is of the system total and is replaced below; watts average the part
        // over the whole period.
        parts.push_back({c.id, c.name, c.wh, base.totalSysWh > 0 ? c.wh / base.totalSysWh * 100 : 0,
                         hours > 0 ? c.wh / hours : 0, c.note});
    }
    // Ordered by sortedDescending with energy, name and id as keys.
    parts = sortedDescending(
        parts, [](const EnergyBreakdownItem& i) { return i.consumedWh; },
        [](const EnergyBreakdownItem& i) -> const std::string& { return i.name; },
        [](const EnergyBreakdownItem& i) -> const std::string& { return i.id; });
    double partsWh = 0;
    for (const EnergyBreakdownItem& i : parts) partsWh += i.consumedWh;
    std::vector<EnergyBreakdownItem> kept;
    for (EnergyBreakdownItem& i : parts) {
        // Shares are recomputed against the parts' own total. Parts under 0.5 % leave the
        // breakdown but stay in partsWh: with 99.6 Wh and 0.4 Wh the row still totals 100 Wh.
        i.consumedPct = partsWh > 0 ? i.consumedWh / partsWh * 100 : 0;
        if (i.consumedPct >= 0.5) kept.push_back(std::move(i));
    }

    std::vector<GroupHistoricalImpact> unattributed;
    if (partsWh > 0) {
        GroupHistoricalImpact row = special("unattributed-gpu-ane", Strings::unattributedTitle(),
                                            makeImpact(Strings::unattributedTitle(), partsWh, base, true,
                                                       std::nullopt, std::nullopt));
        row.isUnattributed = true;
        // The row's watts come from the graphics share over the horizon, not from the kept
        // breakdown parts.
        row.watts = base.horizonWatts(&S::graphicsShareOfManaged);
        row.breakdown = std::move(kept);
        unattributed.push_back(std::move(row));
    }
    if (base.cpuUnattributedWh > 0) {
        GroupHistoricalImpact row = special("unattributed-cpu", Strings::batteryBackgroundWork(),
                                            makeImpact(Strings::batteryBackgroundWork(), base.cpuUnattributedWh,
                                                       base, true, std::nullopt, std::nullopt));
        row.isUnattributed = true;
        // Same for CPU work without an owner, through its own share of the managed energy.
        row.watts = base.horizonWatts(&S::cpuUnattributedShareOfManaged);
        unattributed.push_back(std::move(row));
    }

    // The hardware row carries what the other rows leave of the machine's recent draw.
    double othersW = 0;
    for (const GroupHistoricalImpact& r : rows) othersW += r.watts;
    for (const GroupHistoricalImpact& r : unattributed) othersW += r.watts;
    // Example: a 12 W system draw and 9 W in the other rows leave 3 W. If the other rows exceed
    // the system draw, the result is clamped to 0.
    hardware.watts = std::max(base.predictionSystemW - othersW, 0.0);

    rows.push_back(std::move(hardware));
    for (GroupHistoricalImpact& r : unattributed) rows.push_back(std::move(r));
    // The final order covers applications, hardware and unattributed rows together, using the same
    // energy, name and key sort keys as the breakdown.
    return sortedDescending(
        rows, [](const GroupHistoricalImpact& r) { return r.consumedWh; },
        [](const GroupHistoricalImpact& r) -> const std::string& { return r.name; },
        [](const GroupHistoricalImpact& r) -> const std::string& { return r.key; });
}

} // namespace vantorel
