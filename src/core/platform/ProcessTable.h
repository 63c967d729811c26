#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/ProcessCounters.h"
#include "core/platform/ProcessInfo.h"

namespace vantorel {

// The kernel's process table with cumulative counters. Every read may fail
// for a process that exited or belongs to someone else; failure is absence.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // Every pid the table lists now (order not defined).
    virtual std::vector<std::int32_t> listPIDs() = 0;
    virtual std::optional<ProcessCounters> counters(std::int32_t pid) = 0;
    // The executable's path.
    virtual std::optional<std::string> executablePath(std::int32_t pid) = 0;
    virtual std::optional<ProcessInfo> info(std::int32_t pid) = 0;
};

} // namespace vantorel
