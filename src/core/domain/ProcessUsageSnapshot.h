#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/support/Instant.h"
#include "core/support/Uuid.h"

namespace vantorel {

// One process that used energy or GPU time since the previous sample. Lives
// for one tick only: never stored, encoded or compared.
struct ProcessUsageSnapshot {
    Uuid id{};                 // new for every record
    Uuid snapshotID{};         // the sample's identifier, shared with its battery reading
    Instant timestamp{};
    std::int32_t pid = 0;    // never 0
    std::int32_t ppid = 0;   // 0 when the process record was not available
    std::optional<std::string> bundleID{};
    std::string path{};
    std::optional<std::string> ownerPath{};
    std::optional<std::string> ownerBundleID{};
    bool isSystem = false;
    std::uint64_t energyNJ = 0;  // counter delta plus any coalition remainder given to it
    std::uint64_t gpuTimeNS = 0;
    std::uint64_t startTicks = 0; // with pid, names this process and no later one
};

} // namespace vantorel
