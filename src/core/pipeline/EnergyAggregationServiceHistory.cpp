// Stored windows into per-application rows, the hardware rest and the parts no process owns.
#include <algorithm>

#include "core/domain/AppActivity.h"
#include "core/domain/CollectionExtensions.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyWindowShares.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {
using S = EnergyWindowShares;

constexpr EnergyAggregationServiceProtocol::FloorBounds defaultFloors{4.5, 8.5};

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
    return makeImpact("Hardware", base.hardwareWh, base, true, std::nullopt, std::nullopt);
}

std::vector<GroupHistoricalImpact> EnergyAggregationService::historicalGroupImpact(
    const std::vector<EnergyWindow>& windows, std::optional<FloorBounds> floorBounds, int minWindows,
    std::optional<double> promiseBaseMinutes) const {
    const std::optional<BaseMetrics> metrics = makeBaseMetrics(windows, minWindows, promiseBaseMinutes);
    if (!metrics) return {};
    const BaseMetrics& base = *metrics;
    const FloorBounds floors = floorBounds.value_or(defaultFloors);

    // Active means met in the last two windows of the caller's list, usable or not.
    WindowRefs lastTwo;
    for (std::size_t i = windows.size() > 2 ? windows.size() - 2 : 0; i < windows.size(); ++i)
        lastTwo.push_back(&windows[i]);
    const std::unordered_set<std::string> activeKeys = activeProcessKeys(lastTwo);
    const Instant reference = base.windows.back()->timestamp; // a context is never empty
    const Series series = makeSeries(base.windows, base.keyIndex);
    const std::optional<double> tte = base.promiseTTEMinutes();
    const std::size_t count = base.windows.size();

    std::vector<ProcessEnergyImpact> consumers;
    consumers.reserve(base.aggregated.size());
    for (const ProcessEnergy& p : base.aggregated) {
        ProcessEnergyImpact c = consumer(p, reference, p.energyWh);
        c.estimatedMinutesSaved = base.avgW > 0 ? p.energyWh / base.avgW * 60 : 0;
        consumers.push_back(std::move(c));
    }

    std::vector<GroupHistoricalImpact> rows;
    static const SeriesSlots noSeries;
    for (const GroupEnergyImpact& g : grouping_->group(consumers)) {
        double consumedWh = 0;
        std::set<std::string> keys;
        for (const ProcessEnergyImpact& m : g.processEnergyImpacts) {
            consumedWh += m.energy;
            keys.insert(m.key());
        }
        const SeriesSlots groupSeries = mergeSeries(keys, series, count);
        std::vector<bool> presence(groupSeries.size());
        for (std::size_t i = 0; i < groupSeries.size(); ++i) presence[i] = groupSeries[i].has_value();

        const std::optional<Projection> projection =
            g.isSystem ? std::nullopt : projectedSaving(groupSeries, base, floors);
        const HorizonWatts draw = horizonWatts(groupSeries, base, floors);

        GroupHistoricalImpact row;
        row.key = g.id;
        row.name = g.name;
        copyFigures(row, makeImpact(g.name, consumedWh, base, false, projection, draw));
        row.activity = classifyAppActivity(presence, static_cast<std::ptrdiff_t>(base.recentWindowCount));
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
            row.processHistoricalImpacts.push_back(std::move(member));

            if (m.bundleID) row.bundleIDs.push_back(*m.bundleID);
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
        parts.push_back({c.id, c.name, c.wh, base.totalSysWh > 0 ? c.wh / base.totalSysWh * 100 : 0,
                         hours > 0 ? c.wh / hours : 0, c.note});
    }
    parts = sortedDescending(
        parts, [](const EnergyBreakdownItem& i) { return i.consumedWh; },
        [](const EnergyBreakdownItem& i) -> const std::string& { return i.name; },
        [](const EnergyBreakdownItem& i) -> const std::string& { return i.id; });
    double partsWh = 0;
    for (const EnergyBreakdownItem& i : parts) partsWh += i.consumedWh;
    std::vector<EnergyBreakdownItem> kept;
    for (EnergyBreakdownItem& i : parts) {
        i.consumedPct = partsWh > 0 ? i.consumedWh / partsWh * 100 : 0;
        if (i.consumedPct >= 0.5) kept.push_back(std::move(i));
    }

    std::vector<GroupHistoricalImpact> unattributed;
    if (partsWh > 0) {
        GroupHistoricalImpact row = special("unattributed-gpu-ane", Strings::unattributedTitle(),
                                            makeImpact(Strings::unattributedTitle(), partsWh, base, true,
                                                       std::nullopt, std::nullopt));
        row.isUnattributed = true;
        row.watts = base.horizonWatts(&S::graphicsShareOfManaged);
        row.breakdown = std::move(kept);
        unattributed.push_back(std::move(row));
    }
    if (base.cpuUnattributedWh > 0) {
        GroupHistoricalImpact row = special("unattributed-cpu", Strings::batteryBackgroundWork(),
                                            makeImpact(Strings::batteryBackgroundWork(), base.cpuUnattributedWh,
                                                       base, true, std::nullopt, std::nullopt));
        row.isUnattributed = true;
        row.watts = base.horizonWatts(&S::cpuUnattributedShareOfManaged);
        unattributed.push_back(std::move(row));
    }

    // The hardware row carries what the other rows leave of the machine's recent draw.
    double othersW = 0;
    for (const GroupHistoricalImpact& r : rows) othersW += r.watts;
    for (const GroupHistoricalImpact& r : unattributed) othersW += r.watts;
    hardware.watts = std::max(base.predictionSystemW - othersW, 0.0);

    rows.push_back(std::move(hardware));
    for (GroupHistoricalImpact& r : unattributed) rows.push_back(std::move(r));
    return sortedDescending(
        rows, [](const GroupHistoricalImpact& r) { return r.consumedWh; },
        [](const GroupHistoricalImpact& r) -> const std::string& { return r.name; },
        [](const GroupHistoricalImpact& r) -> const std::string& { return r.key; });
}

} // namespace vantorel
