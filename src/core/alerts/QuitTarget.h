#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/ProcessIdentity.h"

namespace vantorel {

// An application the user chose to quit, as it was measured: its display
// name, its group's key, its application identifiers and its processes as
// they were sampled, so that only those are ever signalled.
struct QuitTarget {
    std::string name{};
    std::string groupID{};
    std::vector<std::string> bundleIDs{};
    std::vector<ProcessIdentity> processes{};

    std::vector<std::int32_t> pids() const {
        std::vector<std::int32_t> out;
        out.reserve(processes.size());
        for (const auto& p : processes) out.push_back(p.pid);
        return out;
    }

    bool operator==(const QuitTarget&) const = default;
};

} // namespace vantorel
