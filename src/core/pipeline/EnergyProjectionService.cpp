/*
 * Projects one battery sample onto 90-second energy windows. calculate admits the sample, splits
 * its interval between the current slot and the one before, derives system, pool and per-process
 * energies, and adds the in-slot fraction to the open window through addEnergy, which merges
 * process records in a ProcessMap. A finished window, extended with the earlier part when
 * contiguous, is finalized and returned beside the new open window. Session start, start-of-window
 * battery values, tick counters and running means carry over from the continued window; the
 * service keeps nothing between calls.
 */
#include "core/pipeline/EnergyProjectionService.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/domain/SessionBoundary.h"
#include "core/pipeline/WindowSlot.h"

namespace vantorel {

namespace {

// Slot length: durations are capped at it, and a finished window is extended only if its timestamp
// lies exactly this far before the current slot.
constexpr double windowSeconds = 90;

// Values above INT64_MAX become INT64_MAX instead of turning negative.
std::int64_t clampToSigned(std::uint64_t v) {
    constexpr auto maxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(v, maxSigned));
}

// Stops at INT32_MAX; by must be non-negative (callers pass 1 or a bool), since a negative by
// would overflow the limit check itself.
std::int32_t saturatingIncrement(std::int32_t n, std::int32_t by) {
    if (n > std::numeric_limits<std::int32_t>::max() - by) return std::numeric_limits<std::int32_t>::max();
    return n + by;
}

// Process records by merge key (bundle identifier or path, and pid: what
// ProcessEnergy::windowKey spells out), in first-seen order. The index views
// the records' own strings, so nothing is allocated to look a process up.
class ProcessMap {
public:
    // Reserving up front spares most puts a reallocation and the reindex it forces.
    explicit ProcessMap(std::size_t expected) { grow(expected); }
    // Keyed by bundle identifier when present, else path, together with pid; the pointer stays
    // valid only until a put that grows the storage.
    ProcessEnergy* find(const std::optional<std::string>& bundleID, const std::string& path, std::int32_t pid) {
        auto it = index_.find(Key{bundleID ? std::string_view(*bundleID) : std::string_view(path), pid});
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    void put(ProcessEnergy p) {
        // A known key overwrites the record in its slot; the index entry is erased first and
        // re-added after, because its view points into the strings being replaced.
        if (auto* existing = find(p.bundleID, p.path, p.pid)) {
            const auto at = static_cast<std::size_t>(existing - items_.data());
            index_.erase(keyOf(*existing));
            *existing = std::move(p);
            index_.emplace(keyOf(*existing), at);
            return;
        }
        // Growing here, not inside push_back, matters: a silent reallocation would leave every
        // view in index_ dangling, while grow reindexes. E.g. 16 records at capacity 16 grow to
        // 48.
        if (items_.size() == items_.capacity()) grow(items_.size() * 2 + 16);
        items_.push_back(std::move(p));
        index_.emplace(keyOf(items_.back()), items_.size() - 1);
    }
    // The index is cleared first because its views would point into the moved-out records.
    std::vector<ProcessEnergy> take() {
        index_.clear();
        return std::move(items_);
    }

private:
    struct Key {
        std::string_view name;
        std::int32_t pid;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            // The pid goes through uint32 so a negative pid is not sign-extended before it is
            // mixed into the name's hash.
            return std::hash<std::string_view>{}(k.name) ^ (static_cast<std::size_t>(static_cast<std::uint32_t>(k.pid)) * 0x9E3779B97F4A7C15ull);
        }
    };
    static Key keyOf(const ProcessEnergy& p) {
        return Key{p.bundleID ? std::string_view(*p.bundleID) : std::string_view(p.path), p.pid};
    }
    // The views point into the records: moving them (a reallocation) means indexing afresh.
    void grow(std::size_t capacity) {
        items_.reserve(capacity);
        // Every entry is rebuilt so its views point into the storage as it now lies.
        index_.clear();
        index_.reserve(capacity);
        for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(keyOf(items_[i]), i);
    }

    // Holds positions in items_, not pointers, so a replaced record keeps its slot.
    std::unordered_map<Key, std::size_t, KeyHash> index_;
    std::vector<ProcessEnergy> items_;
};

// One sample's energies over its whole interval; a window takes a fraction of them.
struct SampleEnergy {
    // snapshot points into calculate's processes argument, so a SampleEnergy must not outlive it;
    // energyWh is the process's share of sysWh, gpuWh its share of gpuShare.
    struct Process {
        const ProcessUsageSnapshot* snapshot;
        double energyWh, gpuWh;
    };
    // attributed is the process CPU energy credited from the pool; the three shares come only from
    // a managed reading and stay zero without one.
    double sysWh = 0, attributed = 0, gpuShare = 0, aneShare = 0, cpuRestShare = 0;
    std::vector<Process> processes{};
};

// managedEnergyWh is not copied because addEnergy recomputes it from its three parts.
void copyEnergies(const EnergyWindow& from, EnergyWindow& to) {
    to.durationSeconds = from.durationSeconds;
    to.totalEnergyWh = from.totalEnergyWh;
    to.cpuManagedEnergyWh = from.cpuManagedEnergyWh;
    to.unattributedManagedEnergyWh = from.unattributedManagedEnergyWh;
    to.gpuManagedEnergyWh = from.gpuManagedEnergyWh;
    to.aneManagedEnergyWh = from.aneManagedEnergyWh;
    to.cpuUnattributedManagedEnergyWh = from.cpuUnattributedManagedEnergyWh;
    to.blockEnergyWh = from.blockEnergyWh;
}

// Adds `fraction` of the sample's energies, covering `seconds`, to the window
// and its process records.
void addEnergy(EnergyWindow& w, ProcessMap& map, const SampleEnergy& sample, double fraction, double seconds,
               const std::optional<ManagedPowerProvider::Sample>& managed) {
    const double gpuShare = sample.gpuShare * fraction;
    const double aneShare = sample.aneShare * fraction;
    // A continued window plus this interval never exceeds 90 s.
    w.durationSeconds = std::min(w.durationSeconds + seconds, windowSeconds);
    w.totalEnergyWh += sample.sysWh * fraction;
    w.cpuManagedEnergyWh += sample.attributed * fraction;
    w.unattributedManagedEnergyWh += gpuShare + aneShare;
    w.gpuManagedEnergyWh += gpuShare;
    w.aneManagedEnergyWh += aneShare;
    w.cpuUnattributedManagedEnergyWh += sample.cpuRestShare * fraction;
    // Rebuilt from the parts at every call rather than accumulated.
    w.managedEnergyWh = w.cpuManagedEnergyWh + w.unattributedManagedEnergyWh + w.cpuUnattributedManagedEnergyWh;
    // CPU, GPU and neural engine have fields of their own.
    if (managed) {
        const auto& m = *managed;
        // Only these five blocks go into blockEnergyWh under fixed names; a zero or negative part
        // adds no entry.
        for (const auto& [name, wh] : {std::pair<const char*, double>{"video", m.videoWh},
                                       {"camera", m.cameraWh},
                                       {"display", m.displayWh},
                                       {"memory", m.memoryWh},
                                       {"ports", m.portsWh}})
            if (wh * fraction > 0) w.blockEnergyWh[name] += wh * fraction;
    }
    // With a zero fraction (the interval lies wholly outside this window) no process records are
    // touched or created.
    if (!(fraction > 0)) return;
    for (const auto& [snapshot, energyWh, gpuWh] : sample.processes) {
        const auto& p = *snapshot;
        const double e = energyWh * fraction, g = gpuWh * fraction;
        // A known process accumulates energy; only its start ticks follow the latest snapshot,
        // while pid, names and flags keep their first values.
        if (auto* existing = map.find(p.bundleID, p.path, p.pid)) {
            existing->energyWh += e;
            existing->gpuWh += g;
            existing->startTicks = static_cast<std::int64_t>(p.startTicks);
            continue;
        }
        ProcessEnergy fresh;
        fresh.pid = p.pid;
        fresh.ppid = p.ppid;
        fresh.bundleID = p.bundleID;
        fresh.path = p.path;
        fresh.ownerPath = p.ownerPath;
        fresh.ownerBundleID = p.ownerBundleID;
        fresh.isSystem = p.isSystem;
        fresh.energyWh = e;
        fresh.gpuWh = g;
        fresh.startTicks = static_cast<std::int64_t>(p.startTicks);
        map.put(std::move(fresh));
    }
}

struct SessionStart {
    Instant startedAt;
    bool isNew = false;
};

// With an anchor that recorded uptime, SessionBoundary compares the anchor's end with this sample
// and a boundary starts a new session at this slot; the anchor's zero raw readings count as
// missing and it is taken to have been on battery. Without uptime the anchor's start is inherited;
// with no anchor a new session begins.
SessionStart sessionStart(const EnergyWindow* anchor, Instant date, Instant slotStart, const BatterySnapshot& battery) {
    if (anchor && anchor->uptimeSeconds > 0) {
        SessionBoundary::Observation earlier{
            anchor->timestamp.addingSeconds(anchor->durationSeconds),
            anchor->uptimeSeconds,
            anchor->lastRawRemainingWh > 0 ? std::optional<double>(anchor->lastRawRemainingWh) : std::nullopt,
            anchor->lastRawRemainingMAh > 0 ? std::optional<double>(anchor->lastRawRemainingMAh) : std::nullopt,
            battery.fullChargeMAh,
            true};
        SessionBoundary::Observation later{date,           battery.uptime,        battery.rawRemainingWh,
                                           battery.rawRemainingMAh, battery.fullChargeMAh, battery.isOnBattery};
        if (SessionBoundary::boundary(earlier, later)) return {slotStart, true};
        // No boundary: the anchor's start is kept, or this slot's if it had none, and the session
        // is not counted as new.
        return {anchor->sessionStartedAt.value_or(slotStart), false};
    }
    if (anchor && anchor->sessionStartedAt) return {*anchor->sessionStartedAt, false};
    return {slotStart, true};
}

} // namespace

// add is never negative, so only a positive a can overflow: a = INT64_MAX − 5 and b = 10 give
// INT64_MAX.
std::int64_t EnergyProjectionService::saturatingAdd(std::int64_t a, std::uint64_t b) {
    const std::int64_t add = clampToSigned(b);
    if (a > 0 && add > std::numeric_limits<std::int64_t>::max() - a) return std::numeric_limits<std::int64_t>::max();
    return a + add;
}

// Folds value into a mean over count earlier values: mean 2 over 3 and value 6 give (6 + 6) ÷ 4 =
// 3. Below one earlier value the old mean is ignored.
double EnergyProjectionService::average(double mean, std::int32_t count, double value) {
    if (count < 1) return value;
    const double n = static_cast<double>(count);
    return (mean * n + value) / (n + 1);
}

// A record survives if its energy or its GPU energy is positive and reaches 1e-4 ÷ relief of the
// matching total. E.g. a 10 Wh total with relief 1 needs 0.001 Wh, with relief 4 only 0.00025 Wh.
std::vector<ProcessEnergy> EnergyProjectionService::prune(std::vector<ProcessEnergy>&& items, double relief) {
    double e = 0, g = 0;
    for (const auto& p : items) {
        e += p.energyWh;
        g += p.gpuWh;
    }
    // With no positive total there is nothing to measure against, so every record is returned.
    if (e <= 0 && g <= 0) return std::move(items);
    const double f = 1e-4 / relief;
    std::erase_if(items, [&](const ProcessEnergy& p) {
        return !((p.energyWh > 0 && p.energyWh >= f * e) || (p.gpuWh > 0 && p.gpuWh >= f * g));
    });
    return std::move(items);
}

// Same rule, building a new vector and leaving the input intact.
std::vector<ProcessEnergy> EnergyProjectionService::prune(const std::vector<ProcessEnergy>& items, double relief) {
    double e = 0, g = 0;
    for (const auto& p : items) {
        e += p.energyWh;
        g += p.gpuWh;
    }
    if (e <= 0 && g <= 0) return items;
    const double f = 1e-4 / relief;
    std::vector<ProcessEnergy> kept;
    kept.reserve(items.size());
    for (const auto& p : items)
        if ((p.energyWh > 0 && p.energyWh >= f * e) || (p.gpuWh > 0 && p.gpuWh >= f * g)) kept.push_back(p);
    return kept;
}

// Relief 1 is four times stricter than the open window's 4, so completing a window drops more
// small records.
EnergyWindow EnergyProjectionService::finalize(const EnergyWindow& window) const {
    EnergyWindow w = window;
    w.processEnergyList = prune(window.processEnergyList, 1);
    w.isCompleted = true;
    return w;
}

std::optional<EnergyProjectionResult> EnergyProjectionService::calculate(
    Instant date, double deltaTime, const BatterySnapshot& battery, const std::vector<ProcessUsageSnapshot>& processes,
    const std::optional<EnergyWindow>& existingWindow, const EnergyProjectionEnvironment& env) const {
    // 1. Admission. An infinite rate would turn every total into infinity.
    if (!(deltaTime >= 1 && deltaTime <= 40)) return std::nullopt;
    // Absent rates, rates under 2 and NaN are refused; NaN fails the >= test.
    if (!battery.dischargeRate || !(*battery.dischargeRate >= 2) || !std::isfinite(*battery.dischargeRate))
        return std::nullopt;
    const double W = *battery.dischargeRate;

    // 2, 3. Slot and continuation.
    const Instant slotStart = WindowSlot::start(date);
    // The slot's identifier names the window; an existing window with another id belongs to an
    // earlier slot.
    const std::string slotID = slotStart.identifier();
    const bool continuing = existingWindow && existingWindow->id == slotID;
    const EnergyWindow* cont = continuing ? &*existingWindow : nullptr;
    // Any existing window not continued is the finished one and comes back completed with this
    // result.
    const EnergyWindow* finished = !continuing && existingWindow ? &*existingWindow : nullptr;

    // A sample stands for its interval, which may begin in the previous slot:
    // each window takes the part of the interval that lies in its own slot.
    // The part before the slot goes to the finished window when that is the
    // previous slot's and the sample is fit to extend it (no gap, not
    // charging); otherwise no window covers that time and it is left out.
    const double inSlot = std::clamp(date.secondsSince(slotStart), 0.0, deltaTime);
    // E.g. a sample 95 s into the clock, slot starting at 90 s, deltaTime 10: inSlot 5, before 5.
    const double before = deltaTime - inSlot;
    // A power reading above 1 counts as charging; an absent reading counts as 0.
    const bool chargingReading = battery.power.value_or(0) > 1;
    const bool extendsFinished = finished && before > 0 && !env.precededByGap && !chargingReading &&
                                 finished->timestamp == slotStart.addingSeconds(-windowSeconds);

    // 5. Sample energies.
    const double sysWh = deltaTime * W / 3600;
    // Process energy in nanojoules and GPU time in nanoseconds, summed as doubles.
    double sumNJ = 0, sumGPU = 0;
    for (const auto& p : processes) {
        sumNJ += static_cast<double>(p.energyNJ);
        sumGPU += static_cast<double>(p.gpuTimeNS);
    }
    // 3.6e12 nJ make 1 Wh.
    const double procWh = sumNJ * 1e-9 / 3600;

    // 6, 7. Pool split.
    SampleEnergy energy{.sysWh = sysWh};
    // Set when the pool sat on either limit; it feeds clampTickCount.
    bool railed = false;
    if (!env.managed) {
        // The pool is the rate above the floor estimate, held within 5–95 % of W; process energy
        // is credited up to its energy. E.g. W 10, floor 9.8: 0.2 W is raised to 0.5 W.
        double poolW = W - env.floor.watts;
        // The negated test also turns a NaN pool into the 5 % limit.
        if (!(poolW >= 0.05 * W)) poolW = 0.05 * W;
        if (poolW > 0.95 * W) poolW = 0.95 * W;
        energy.attributed = std::min(procWh, deltaTime * poolW / 3600);
        // Compared with a tolerance because the limits were assigned from the same products.
        railed = std::fabs(poolW - 0.05 * W) < 1e-9 || std::fabs(poolW - 0.95 * W) < 1e-9;
    } else {
        const auto& m = *env.managed;
        // Process CPU energy is credited up to the measured CPU energy, itself capped at sysWh;
        // the CPU rest and unattributed managed energy share what is left, scaled down together
        // when they exceed it. E.g. sysWh 1, cpuWh 0.6, procWh 0.4, unattributedWh() 0.6: cpuRest
        // 0.2, room 0.6, extra 0.8, scale 0.75.
        const double cpuCap = std::min(sysWh, m.cpuWh);
        energy.attributed = std::min(procWh, cpuCap);
        const double cpuRest = cpuCap - energy.attributed;
        const double room = std::max(0.0, sysWh - energy.attributed);
        const double extra = m.unattributedWh() + cpuRest;
        const double scale = room < extra && extra > 0 ? room / extra : 1;
        energy.gpuShare = m.gpuWh * scale;
        energy.aneShare = m.aneWh * scale;
        energy.cpuRestShare = cpuRest * scale;
    }

    // 8. Per-process energies: each record holds its share of all energy drawn.
    if (sumNJ > 0 || sumGPU > 0) {
        energy.processes.reserve(processes.size());
        for (const auto& p : processes) {
            if (p.energyNJ == 0 && p.gpuTimeNS == 0) continue;
            // E.g. 3 of 12 nJ give a quarter of sysWh; GPU energy splits gpuShare by GPU time, so
            // it stays zero without a managed reading.
            const double e = sumNJ > 0 ? sysWh * (static_cast<double>(p.energyNJ) / sumNJ) : 0;
            const double g = sumGPU > 0 ? energy.gpuShare * (static_cast<double>(p.gpuTimeNS) / sumGPU) : 0;
            if (!(e > 0 || g > 0)) continue;
            energy.processes.push_back({&p, e, g});
        }
    }

    // 4, 8-10. The window of this slot takes the part of the interval inside it.
    EnergyWindow w;
    w.id = slotID;
    w.timestamp = slotStart;
    // Sized for the continued records plus this sample's, so put seldom has to grow.
    ProcessMap map((cont ? cont->processEnergyList.size() : 0) + energy.processes.size());
    if (cont) {
        // Continued records go in first so this sample's energies merge into them.
        for (const auto& p : cont->processEnergyList) map.put(p);
        copyEnergies(*cont, w);
    }
    // inSlot 5 of a 10 s interval puts half of every energy here.
    addEnergy(w, map, energy, inSlot / deltaTime, inSlot, env.managed);

    std::optional<EnergyWindow> extended;
    if (extendsFinished) {
        // The finished window is copied, given the part before the slot and its average power
        // recomputed; finished then points at the copy, so the anchor, start values and completed
        // result all see the extension.
        extended = *finished;
        ProcessMap earlier(finished->processEnergyList.size() + energy.processes.size());
        for (const auto& p : finished->processEnergyList) earlier.put(p);
        addEnergy(*extended, earlier, energy, before / deltaTime, before, env.managed);
        extended->avgWatts =
            extended->durationSeconds > 0 ? extended->totalEnergyWh / (extended->durationSeconds / 3600) : 0;
        extended->processEnergyList = earlier.take();
        finished = &*extended;
    }

    // 11.
    w.avgWatts = w.durationSeconds > 0 ? w.totalEnergyWh / (w.durationSeconds / 3600) : 0;

    // 12. Session start.
    const EnergyWindow* anchor = cont ? cont : finished ? finished : env.sessionAnchor ? &*env.sessionAnchor : nullptr;
    // Anchor order: continued window, then the finished (possibly extended) one, then the
    // environment's anchor.
    const SessionStart session = sessionStart(anchor, date, slotStart, battery);
    w.sessionStartedAt = session.startedAt;

    // 13. Window start values.
    if (cont && !session.isNew)
        w.firstRemainingWh = cont->firstRemainingWh;
    else if (!session.isNew && finished && finished->lastRemainingWh > 0)
        w.firstRemainingWh = finished->lastRemainingWh;
    else
        w.firstRemainingWh = battery.remainingWh.value_or(0);
    // Like remaining energy, except that a zero percent on the continued window is treated as
    // unset and falls through.
    if (cont && !session.isNew && cont->firstChargePercent > 0)
        w.firstChargePercent = cont->firstChargePercent;
    else if (!session.isNew && finished && finished->lastChargePercent > 0)
        w.firstChargePercent = finished->lastChargePercent;
    else
        w.firstChargePercent = battery.chargePercent;
    // Absent readings are stored as 0, which the next call's sessionStart reads as missing raw
    // values.
    w.lastRemainingWh = battery.remainingWh.value_or(0);
    w.lastRawRemainingWh = battery.rawRemainingWh.value_or(0);
    w.lastRawRemainingMAh = battery.rawRemainingMAh.value_or(0);
    w.lastChargePercent = battery.chargePercent;
    // The next call's sessionStart tests for a boundary only when this is above 0.
    w.uptimeSeconds = battery.uptime;

    // 14. Counters, validity and means.
    const std::int32_t n = cont ? cont->activityTickCount : 0;
    const auto source = env.floor.source;
    // n is the count before this sample and the weight average gives the old means.
    w.activityTickCount = saturatingIncrement(n, 1);
    // Sticky: after a gap or a charging reading, the window stays invalid for the rest of its
    // slot.
    w.isMeasurementValid =
        (cont ? cont->isMeasurementValid : true) && !env.precededByGap && !(battery.power.value_or(0) > 1);
    // The bool adds 1 or 0.
    w.priorTickCount = saturatingIncrement(cont ? cont->priorTickCount : 0, source == FloorEstimator::Source::prior);
    w.anchorTickCount = saturatingIncrement(
        cont ? cont->anchorTickCount : 0,
        source == FloorEstimator::Source::anchor || source == FloorEstimator::Source::relaxing);
    w.railTickCount = saturatingIncrement(cont ? cont->railTickCount : 0, source == FloorEstimator::Source::rail);
    w.clampTickCount = saturatingIncrement(cont ? cont->clampTickCount : 0, railed ? 1 : 0);
    w.baselineWatts = env.floor.watts;
    w.baselineSource = static_cast<int>(source);
    w.baselineConfidence = static_cast<int>(env.floor.confidence);
    // The first tick (n 0) takes the reading as is.
    w.baselineWattsMean = average(cont ? cont->baselineWattsMean : 0, n, env.floor.watts);
    w.backlightMicroAmps =
        average(cont ? cont->backlightMicroAmps : 0, n, env.display.backlightMicroAmps.value_or(0));
    w.displayOnFraction = average(cont ? cont->displayOnFraction : 0, n, env.display.isDisplayOn ? 1 : 0);
    w.externalDisplayCount = env.display.externalDisplayCount;
    // Saturating, so a long window cannot wrap the nanojoule totals.
    w.processEnergyNJTotal = saturatingAdd(cont ? cont->processEnergyNJTotal : 0, env.activityNJ);
    w.coalitionRemainderNJ = saturatingAdd(cont ? cont->coalitionRemainderNJ : 0, env.coalitionRemainderNJ);
    // Coalition data counts as measured only if every sample was; managed data if any was.
    w.coalitionMeasured = (cont ? cont->coalitionMeasured : true) && env.coalitionMeasured;
    w.managedMeasured = (cont ? cont->managedMeasured : false) || env.managed.has_value();
    // Each window records the pid of the process that wrote it.
    w.collectorPID = static_cast<std::int32_t>(::getpid());

    // 15, 16.
    w.processEnergyList = prune(map.take(), 4);
    // The open window keeps records down to 1e-4 ÷ 4 of its totals; finalize prunes harder once it
    // completes.
    w.isCompleted = false;

    // Absent when the window was continued or no window existed.
    EnergyProjectionResult result{finished ? std::optional<EnergyWindow>(finalize(*finished)) : std::nullopt,
                                  std::move(w)};
    return result;
}

} // namespace vantorel
