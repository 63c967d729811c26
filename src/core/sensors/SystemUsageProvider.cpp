/*
 * Each fetch reads every process's cumulative CPU time, start ticks, command and executable path,
 * and subtracts the previous sample to get per-interval CPU nanoseconds. Group energy that no live
 * member accounts for is added to one member's delta. The summed CPU time feeds the energy model,
 * which then converts each process's nanoseconds into energy, and GPU time deltas are added
 * alongside. The first fetch, or one whose clock did not advance, only stores a baseline. Per-pid
 * caches are pruned to live pids; the attribution and coalition caches are also checked against
 * path and start ticks before reuse.
 */
#include "core/sensors/SystemUsageProvider.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace vantorel {

namespace {

// Clamps at the maximum instead of wrapping: max - 1 plus 5 gives max.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

} // namespace

std::uint64_t SystemUsageProvider::Delta::total() const { return saturatingAdd(ownNS, remainderNS); }

SystemUsageProvider::SystemUsageProvider(Platform p)
    : processes_(p.processes),
      scopes_(p.scopes),
      attributionRules_(p.processes, p.scopes),
      coalitions_(p.coalitions),
      gpu_(p.gpu),
      energyModel_(p.packageEnergy),
      userUIDs_(std::move(p.userUIDs)) {}

// Dropping the previous snapshot and timestamp makes the next fetch a baseline again. The
// attribution, coalition-id and responsible caches and the running-app maps are not cleared here.
void SystemUsageProvider::reset() {
    previousProcessSnapshot_.reset();
    previousTimestamp_.reset();
    lastCoalitionEnergy_.clear();
    lastGPUTime_.reset();
    pathless_.clear();
}

// Both maps are rebuilt from scratch, so apps that quit drop out. An app without an identifier or
// a bundle path simply has no entry in that map.
void SystemUsageProvider::refreshRunningApps() {
    std::unordered_map<std::int32_t, std::string> ids, bundles;
    for (auto& app : scopes_.runningApplications()) {
        if (app.bundleIdentifier) ids[app.pid] = std::move(*app.bundleIdentifier);
        if (app.bundlePath) bundles[app.pid] = std::move(*app.bundlePath);
    }
    runningAppsByPID_ = std::move(ids);
    runningAppBundleByPID_ = std::move(bundles);
}

// A pid is left out when it is not positive, when its counters cannot be read, or when its path
// cannot be read or is still being skipped. So every entry's path was read from the table, either
// now or in an earlier sample.
SystemUsageProvider::Snapshot SystemUsageProvider::processSnapshot() {
    Snapshot current;
    const auto pids = processes_.listPIDs();
    current.reserve(pids.size());
    std::unordered_set<std::int32_t> stillPathless;
    for (const auto pid : pids) {
        if (pid <= 0) continue;
        auto counters = processes_.counters(pid);
        if (!counters) continue;  // gone, or not ours to read
        RawProcessSample sample{counters->cpuTimeNS, counters->startTicks, {}, std::move(counters->command)};
        const RawProcessSample* previous = nullptr;
        if (previousProcessSnapshot_) {
            if (const auto it = previousProcessSnapshot_->find(pid); it != previousProcessSnapshot_->end())
                previous = &it->second;
        }
        // The path is read only for new processes and for those that ran and
        // may have started another program: where the kernel names the
        // command, only a changed name says so.
        const bool sameProcess = previous && previous->startTicks == sample.startTicks;
        // Example: unchanged start ticks and unchanged CPU time mean the process cannot have run,
        // so the old path stands. If its CPU time grew, only an unchanged non-empty command keeps
        // the path; an empty command forces a fresh read.
        const bool sameProgram = sameProcess && (previous->cpuTimeNS == sample.cpuTimeNS ||
                                                 (!sample.command.empty() && previous->command == sample.command));
        if (sameProgram) {
            sample.path = previous->path;
        } else {
            if (const auto it = pathless_.find(pid); it != pathless_.end()) {
                auto& known = it->second;
                // With pathRetryEvery at 16, the 15 samples after a failed read each raise
                // samplesSkipped and skip the pid. On the 16th the count reaches 16, the entry is
                // erased and the path is read again. A changed start time or command ends the
                // skipping at once.
                if (known.startTicks == sample.startTicks && !sample.command.empty() && known.command == sample.command &&
                    ++known.samplesSkipped < pathRetryEvery) {
                    stillPathless.insert(pid);
                    continue;
                }
                pathless_.erase(it);
            }
            auto path = processes_.executablePath(pid);
            if (!path) {
                // Only processes with a command are remembered. One with an empty command has its
                // path asked for on every sample.
                if (!sample.command.empty()) {
                    pathless_[pid] = Pathless{sample.startTicks, std::move(sample.command), 0};
                    stillPathless.insert(pid);
                }
                continue;
            }
            sample.path = std::move(*path);
        }
        current.emplace(pid, std::move(sample));
    }
    // Drops entries for pids that vanished or whose path became readable, so a reused pid starts
    // with a fresh count.
    std::erase_if(pathless_, [&](const auto& kv) { return !stillPathless.contains(kv.first); });
    return current;
}

bool SystemUsageProvider::startedWithin(double interval, std::int32_t pid, Instant now) {
    const auto info = processes_.info(pid);
    if (!info) return false;
    // The process counts as new only if its start, cut to whole seconds, lies between now minus
    // interval and now. A later start or no record gives false.
    const double age = now.secondsSince(Instant::fromMillis(info->start.wholeSeconds() * 1000));
    return age >= 0 && age <= interval;
}

std::optional<SystemUsageProviderProtocol::Fetch> SystemUsageProvider::fetch(Instant now, Uuid snapshotID) {
    refreshRunningApps();
    auto current = processSnapshot();

    // Keeps the three per-pid caches to pids present in this sample.
    const auto prune = [&](auto& cache) { std::erase_if(cache, [&](const auto& kv) { return !current.contains(kv.first); }); };
    prune(attributionCache_);
    prune(coalitionIDCache_);
    prune(responsibleCache_);

    // With no previous sample, or a non-positive elapsed time, there is no interval to divide by.
    // So this sample is only stored and the model's baseline is set.
    if (!previousProcessSnapshot_ || !previousTimestamp_ || now.secondsSince(*previousTimestamp_) <= 0) {
        previousProcessSnapshot_ = std::move(current);
        previousTimestamp_ = now;
        energyModel_.baseline();
        return std::nullopt;
    }
    const double interval = now.secondsSince(*previousTimestamp_);

    std::unordered_map<std::int32_t, Delta> deltas;
    deltas.reserve(current.size());
    for (const auto& [pid, sample] : current) {
        const auto prev = previousProcessSnapshot_->find(pid);
        if (prev != previousProcessSnapshot_->end()) {
            // Another executable (or another process under a reused pid): nothing this interval.
            if (prev->second.path != sample.path || prev->second.startTicks != sample.startTicks) continue;
            // A counter that went backwards gives 0 rather than a wrapped huge value.
            const auto d = sample.cpuTimeNS >= prev->second.cpuTimeNS ? sample.cpuTimeNS - prev->second.cpuTimeNS : 0;
            deltas[pid].ownNS = d;
        } else if (startedWithin(interval, pid, now)) {
            deltas[pid].ownNS = sample.cpuTimeNS;
        }
    }

    // Runs before the sum below, so that handed-out remainders reach the energy model too.
    applyCoalitionRemainder(deltas, current, interval);

    std::uint64_t cpuNS = 0;
    for (const auto& [_, d] : deltas) cpuNS = saturatingAdd(cpuNS, d.total());
    // Example: 2.5e9 ns over a 5 s interval is observed as 2.5 CPU seconds over 5.
    energyModel_.observe(static_cast<double>(cpuNS) / 1e9, interval);

    // Runs while previousProcessSnapshot_ still holds the last sample, which it reads to tell
    // which processes moved.
    const auto gpuDeltas = gpuTimeDeltas(current);

    std::unordered_set<std::int32_t> reported;
    for (const auto& [pid, d] : deltas) {
        if (pid > 0 && (d.ownNS != 0 || d.remainderNS != 0)) reported.insert(pid);
    }
    for (const auto& [pid, ns] : gpuDeltas) {
        if (pid > 0 && ns != 0) reported.insert(pid);
    }

    Fetch result;
    result.interval = interval;
    result.processes.reserve(reported.size());
    std::uint64_t activity = 0, remainder = 0;
    for (const auto pid : reported) {
        RawProcessSample sample;
        // GPU readings can name pids missing from the snapshot. Such a pid has its path and start
        // ticks read directly, and it is dropped if no path can be read.
        if (const auto it = current.find(pid); it != current.end()) {
            sample = it->second;
        } else if (auto path = attributionRules_.execPath(pid)) {
            sample.path = std::move(*path);
            if (const auto c = processes_.counters(pid)) sample.startTicks = c->startTicks;
        } else {
            continue;
        }
        const auto entry = attribution(pid, sample);
        std::uint64_t ownNJ = 0, remainderNJ = 0;
        if (const auto it = deltas.find(pid); it != deltas.end()) {
            // Own and remainder time are converted separately, so the remainder's energy can be
            // summed on its own.
            ownNJ = energyModel_.energyNJ(it->second.ownNS);
            remainderNJ = energyModel_.energyNJ(it->second.remainderNS);
        }
        const auto energy = saturatingAdd(ownNJ, remainderNJ);
        const auto gpu = gpuDeltas.contains(pid) ? gpuDeltas.at(pid) : 0;
        if (energy == 0 && gpu == 0) continue;
        activity = saturatingAdd(activity, energy);
        remainder = saturatingAdd(remainder, remainderNJ);
        result.processes.push_back(ProcessUsageSnapshot{Uuid::random(), snapshotID, now, pid, entry.ppid, entry.bundleID,
                                                        sample.path, entry.ownerPath, entry.ownerBundleID, entry.isSystem,
                                                        energy, gpu, sample.startTicks});
    }
    // The min keeps the remainder from exceeding the activity it is part of.
    result.usage = SystemUsageSnapshot{Uuid::random(), snapshotID, now, activity, std::min(remainder, activity),
                                       coalitions_.isAvailable()};

    previousProcessSnapshot_ = std::move(current);
    previousTimestamp_ = now;
    return result;
}

// A cached entry is reused only while both path and start ticks match, so a new program under the
// same pid is resolved afresh. Without process info, the entry gets only the path, the bundle id
// and a path-based system flag.
AttributionEntry SystemUsageProvider::attribution(std::int32_t pid, const RawProcessSample& sample) {
    if (const auto it = attributionCache_.find(pid);
        it != attributionCache_.end() && it->second.entry.path == sample.path && it->second.startTicks == sample.startTicks)
        return it->second.entry;

    AttributionEntry entry;
    if (const auto info = processes_.info(pid)) {
        entry = resolveAttribution(pid, sample.path, info->ppid, info->uid);
    } else {
        entry.path = sample.path;
        if (const auto it = runningAppsByPID_.find(pid); it != runningAppsByPID_.end()) entry.bundleID = it->second;
        entry.isSystem = ProcessAttribution::isSystemPath(sample.path) && !ProcessAttribution::isInAppBundle(sample.path);
    }
    attributionCache_[pid] = CachedAttribution{sample.startTicks, entry};
    return entry;
}

AttributionEntry SystemUsageProvider::resolveAttribution(std::int32_t pid, const std::string& path, std::int32_t ppid,
                                                         std::uint32_t uid) {
    AttributionEntry e;
    e.path = path;
    e.ppid = ppid;
    if (const auto it = runningAppsByPID_.find(pid); it != runningAppsByPID_.end()) e.bundleID = it->second;

    const auto r = attributionRules_.responsiblePID(pid);
    // No answer, pid 1 or the pid itself all mean that no other process is responsible for this
    // one.
    const bool selfResponsible = !r || *r == 1 || *r == pid;

    // A process inside an app bundle is never system. A self-responsible one outside a bundle is
    // system when it is on a system path or run by an account not in userUIDs_. Example: uid 0
    // running /opt/tool with userUIDs_ {1000} is system. Any other process keeps the entry's
    // default flag.
    if (ProcessAttribution::isInAppBundle(path) || path.find(".app.bundle/") != std::string::npos) {
        e.isSystem = false;
    } else if (selfResponsible) {
        e.isSystem = ProcessAttribution::isSystemPath(path) || std::ranges::find(userUIDs_, uid) == userUIDs_.end();
    }

    std::optional<std::string> candidate;
    bool lookedUp = false;
    // lookedUp records that candidate was searched for under the responsible pid. An owner with a
    // readable path ends the resolution here.
    if (r && *r > 1 && *r != pid) {
        lookedUp = true;
        if (const auto it = runningAppsByPID_.find(*r); it != runningAppsByPID_.end()) candidate = it->second;
        if (auto ownerPath = attributionRules_.execPath(*r)) {
            // A desktop application's executable lies outside its description
            // (the .desktop file): name the owner by the description, as its
            // main process is, so that helpers group with their application.
            const auto bundle = runningAppBundleByPID_.find(*r);
            if (bundle != runningAppBundleByPID_.end() && !ProcessAttribution::appBundlePath(*ownerPath))
                ownerPath = bundle->second;
            e.ownerPath = std::move(ownerPath);
            e.ownerBundleID = candidate;
            return e;
        }
    }
    // When the owner is not resolved above, the fallback depends on the process. A process inside
    // an .app gets no owner path. One registered with a bundle path owns itself through that path,
    // with the candidate id or else its own. Any other process gets only the candidate id.
    if (ProcessAttribution::appBundlePath(path)) {
        if (lookedUp) e.ownerBundleID = candidate;
    } else if (const auto it = runningAppBundleByPID_.find(pid); it != runningAppBundleByPID_.end()) {
        e.ownerPath = it->second;
        e.ownerBundleID = candidate ? candidate : e.bundleID;
    } else {
        e.ownerBundleID = candidate;
    }
    return e;
}

// Only successful lookups are cached, so a pid with no group is asked again on every sample.
std::optional<std::uint64_t> SystemUsageProvider::coalitionID(std::int32_t pid, const RawProcessSample& sample) {
    if (const auto it = coalitionIDCache_.find(pid);
        it != coalitionIDCache_.end() && it->second.path == sample.path && it->second.startTicks == sample.startTicks)
        return it->second.cid;
    const auto cid = coalitions_.coalitionID(pid);
    if (!cid) return std::nullopt;
    coalitionIDCache_[pid] = CachedCoalition{sample.path, sample.startTicks, *cid};
    return cid;
}

std::int32_t SystemUsageProvider::responsiblePID(std::int32_t pid) {
    if (const auto it = responsibleCache_.find(pid); it != responsibleCache_.end()) return it->second;
    // Stores 0 for no answer, so a failed lookup is not repeated while the pid stays in each
    // snapshot.
    const auto r = attributionRules_.responsiblePID(pid).value_or(0);
    responsibleCache_[pid] = r;
    return r;
}

std::uint64_t SystemUsageProvider::applyCoalitionRemainder(std::unordered_map<std::int32_t, Delta>& deltas,
                                                           const Snapshot& snapshot, double interval) {
    // Without an energy word index, nothing is read or handed out and 0 is returned. Otherwise the
    // result is the total remainder added, in CPU nanoseconds.
    if (!coalitions_.energyWordIndex()) return 0;

    // Only groups with live members are read: a group without any has no one
    // to give a remainder to, and reading every group of the hierarchy each
    // sample would cost more than the rest of the sample.
    std::map<std::uint64_t, std::vector<std::int32_t>> members;
    for (const auto& [pid, sample] : snapshot) {
        if (const auto cid = coalitionID(pid, sample)) members[*cid].push_back(pid);
    }

    std::uint64_t total = 0;
    std::unordered_set<std::uint64_t> seen;
    for (auto& [cid, pids] : members) {
        const auto reading = coalitions_.read(cid);
        if (!reading) {
            // The source may have forgotten the group (or it is gone): its
            // members ask for theirs again next time.
            for (const auto pid : pids) coalitionIDCache_.erase(pid);
            continue;
        }
        seen.insert(cid);
        std::optional<std::uint64_t> previous;
        if (const auto it = lastCoalitionEnergy_.find(cid); it != lastCoalitionEnergy_.end()) previous = it->second;
        const auto delta = CoalitionLedger::windowDelta(previous, reading->counter, reading->nonEmptyNS, interval);
        // The counter is stored even when the delta is zero, so the next interval is measured from
        // this reading.
        lastCoalitionEnergy_[cid] = reading->counter;
        if (delta == 0) continue;

        std::uint64_t attributed = 0;
        for (const auto pid : pids) {
            if (const auto it = deltas.find(pid); it != deltas.end()) attributed = saturatingAdd(attributed, it->second.total());
        }
        // Example: the group's delta is 50 ms and its members' deltas sum to 30 ms, so 20 ms goes
        // to the leader. If the members already cover 50 ms or more, nothing is added.
        if (attributed >= delta) continue;
        const auto leader = CoalitionLedger::leader(
            pids, [this](std::int32_t pid) { return responsiblePID(pid); },
            [&snapshot](std::int32_t pid) -> std::optional<std::string> {
                const auto it = snapshot.find(pid);
                if (it == snapshot.end()) return std::nullopt;
                return it->second.path;
            });
        if (!leader) continue;
        const auto remainder = delta - attributed;
        // operator[] creates a zero entry for a leader that has no delta of its own, so the leader
        // is still reported.
        auto& d = deltas[*leader];
        d.remainderNS = saturatingAdd(d.remainderNS, remainder);
        total = saturatingAdd(total, remainder);
    }
    // Groups that were not read lose their counter, so a group seen again later is not measured
    // across the gap.
    std::erase_if(lastCoalitionEnergy_, [&](const auto& kv) { return !seen.contains(kv.first); });
    return total;
}

std::map<std::int32_t, std::uint64_t> SystemUsageProvider::gpuTimeDeltas(const Snapshot& snapshot) {
    if (!gpu_.isAvailable()) return {};
    std::vector<GPUUsageSource::Probe> probes;
    probes.reserve(snapshot.size());
    for (const auto& [pid, sample] : snapshot) {
        bool moved = true;
        if (previousProcessSnapshot_) {
            if (const auto it = previousProcessSnapshot_->find(pid); it != previousProcessSnapshot_->end())
                moved = it->second.cpuTimeNS != sample.cpuTimeNS || it->second.startTicks != sample.startTicks;
        }
        // A probe is marked as moved when its CPU time or start ticks changed, or when the process
        // is new.
        probes.push_back({pid, sample.startTicks, moved});
    }
    const auto reading = gpu_.timeByPID(probes);
    std::map<std::int32_t, std::pair<std::uint64_t, std::uint64_t>> now;
    for (const auto& [pid, ns] : reading) {
        const auto it = snapshot.find(pid);
        // A pid outside the snapshot is stored with start ticks 0.
        now[pid] = {it == snapshot.end() ? 0 : it->second.startTicks, ns};
    }
    std::map<std::int32_t, std::uint64_t> deltas;
    if (lastGPUTime_) {
        for (const auto& [pid, value] : now) {
            const auto it = lastGPUTime_->find(pid);
            // The same process (pid and start time) whose time grew.
            if (it != lastGPUTime_->end() && it->second.first == value.first && it->second.second < value.second)
                deltas[pid] = value.second - it->second.second;
        }
    }
    // Replaced wholesale each call. A pid missing from one reading therefore needs two readings in
    // a row before it yields a delta, and the first call yields none.
    lastGPUTime_ = std::move(now);
    return deltas;
}

} // namespace vantorel
