#pragma once

#include <cstdint>

namespace vantorel {

// A process as it was sampled: a pid alone can be reused, the pair cannot.
struct ProcessIdentity {
    std::int32_t pid = 0;
    std::uint64_t startTicks = 0; // /proc/<pid>/stat field 22

    bool operator==(const ProcessIdentity&) const = default;
};

} // namespace vantorel
