#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/support/Instant.h"

namespace vantorel {

// One process's energy within one measurement.
struct ProcessEnergyImpact {
    std::string id{};
    Instant timestamp{};
    std::string name{};                // for live impacts, the last component of path
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::uint64_t startTicks = 0; // with pid, the process as sampled
    std::string path{};
    std::optional<std::string> bundleID{};
    std::optional<std::string> ownerPath{};
    std::optional<std::string> ownerBundleID{};
    bool isSystem = false;
    double energy = 0;                 // nanojoules when built from live usage samples
    double estimatedMinutesSaved = 0;

    const std::string& key() const { return bundleID ? *bundleID : path; }
    bool operator==(const ProcessEnergyImpact&) const = default;
};

} // namespace vantorel
