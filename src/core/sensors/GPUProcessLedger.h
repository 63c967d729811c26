#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/platform/GPUUsageSource.h"

namespace vantorel {

// Cumulative GPU busy time per process.
class GPUProcessLedger {
public:
    explicit GPUProcessLedger(GPUUsageSource& source);

    // Decided once, on first use: at least one GPU device exists.
    bool isAvailable();
    // Cumulative nanoseconds per pid; empty without a GPU device.
    std::map<std::int32_t, std::uint64_t> timeByPID(const std::vector<GPUUsageSource::Probe>& processes);

private:
    GPUUsageSource& source_;
    std::optional<bool> available_;
};

} // namespace vantorel
