#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/ApplicationScopes.h"
#include "core/platform/CoalitionSource.h"
#include "core/platform/GPUUsageSource.h"
#include "core/platform/PackageEnergyMeter.h"
#include "core/platform/ProcessTable.h"
#include "core/sensors/AttributionEntry.h"
#include "core/sensors/CoalitionLedger.h"
#include "core/sensors/CpuEnergyModel.h"
#include "core/sensors/GPUProcessLedger.h"
#include "core/sensors/ProcessAttribution.h"
#include "core/sensors/SystemUsageProviderProtocol.h"

namespace vantorel {

// Turns the kernel's cumulative per-process counters into per-interval
// figures: each process's energy (estimated from its CPU time, see
// CpuEnergyModel), the part of each group's use that no live member
// accounts for (handed to one member), GPU time, and who owns each process.
// Not safe for concurrent use: only the measuring loop calls it.
class SystemUsageProvider final : public SystemUsageProviderProtocol {
public:
    struct Platform {
        ProcessTable& processes;
        ApplicationScopes& scopes;
        CoalitionSource& coalitions;
        GPUUsageSource& gpu;
        PackageEnergyMeter* packageEnergy = nullptr;
        // The accounts of the user the program runs for, whatever their
        // numbers: any other account's processes are the system's.
        std::vector<std::uint32_t> userUIDs{};
    };

    explicit SystemUsageProvider(Platform platform);

    std::optional<Fetch> fetch(Instant with, Uuid snapshotID) override;
    void reset() override;

    const CpuEnergyModel& energyModel() const { return energyModel_; }

private:
    // A process's counters at one sample.
    struct RawProcessSample {
        std::uint64_t cpuTimeNS = 0;
        std::uint64_t startTicks = 0;
        std::string path;
        std::string command;
    };
    using Snapshot = std::unordered_map<std::int32_t, RawProcessSample>;
    // Interval use of one process, in CPU nanoseconds.
    struct Delta {
        std::uint64_t ownNS = 0;
        std::uint64_t remainderNS = 0;
        std::uint64_t total() const;
    };
    struct CachedAttribution {
        std::uint64_t startTicks = 0;
        AttributionEntry entry;
    };
    struct CachedCoalition {
        std::string path;
        std::uint64_t startTicks = 0;
        std::uint64_t cid = 0;
    };

    void refreshRunningApps();
    Snapshot processSnapshot();
    bool startedWithin(double interval, std::int32_t pid, Instant now);
    AttributionEntry attribution(std::int32_t pid, const RawProcessSample& sample);
    AttributionEntry resolveAttribution(std::int32_t pid, const std::string& path, std::int32_t ppid, std::uint32_t uid);
    std::uint64_t applyCoalitionRemainder(std::unordered_map<std::int32_t, Delta>& deltas, const Snapshot& snapshot,
                                          double interval);
    std::optional<std::uint64_t> coalitionID(std::int32_t pid, const RawProcessSample& sample);
    std::int32_t responsiblePID(std::int32_t pid);
    std::map<std::int32_t, std::uint64_t> gpuTimeDeltas(const Snapshot& snapshot);

    ProcessTable& processes_;
    ApplicationScopes& scopes_;
    ProcessAttribution attributionRules_;
    CoalitionLedger coalitions_;
    GPUProcessLedger gpu_;
    CpuEnergyModel energyModel_;
    std::vector<std::uint32_t> userUIDs_;

    std::optional<Snapshot> previousProcessSnapshot_;
    // Processes whose path could not be read (kernel threads, other users'
    // daemons): not asked again while they stay the same program, but for
    // every `pathRetryEvery`-th sample.
    struct Pathless {
        std::uint64_t startTicks = 0;
        std::string command;
        int samplesSkipped = 0;
    };
    static constexpr int pathRetryEvery = 16;
    std::unordered_map<std::int32_t, Pathless> pathless_;
    std::optional<Instant> previousTimestamp_;
    std::unordered_map<std::int32_t, CachedAttribution> attributionCache_;
    std::unordered_map<std::int32_t, std::string> runningAppsByPID_;
    std::unordered_map<std::int32_t, std::string> runningAppBundleByPID_;
    std::unordered_map<std::int32_t, CachedCoalition> coalitionIDCache_;
    std::unordered_map<std::int32_t, std::int32_t> responsibleCache_;
    std::unordered_map<std::uint64_t, std::uint64_t> lastCoalitionEnergy_;
    // GPU time per pid with the start time it was read under.
    std::optional<std::map<std::int32_t, std::pair<std::uint64_t, std::uint64_t>>> lastGPUTime_;
};

} // namespace vantorel
