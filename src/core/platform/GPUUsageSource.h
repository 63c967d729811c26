#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace vantorel {

// Cumulative GPU busy time per process.
class GPUUsageSource {
public:
    // A live process; `moved` says its CPU counter moved since the last read,
    // so its open files may have changed.
    struct Probe {
        std::int32_t pid = 0;
        std::uint64_t startTicks = 0;
        bool moved = true;
    };

    virtual ~GPUUsageSource() = default;
    // At least one GPU device exists.
    virtual bool hasAccelerator() = 0;
    // Cumulative busy nanoseconds per pid over all of its GPU clients.
    virtual std::map<std::int32_t, std::uint64_t> timeByPID(const std::vector<Probe>& processes) = 0;
};

} // namespace vantorel
