#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// The cumulative counters of one process as the kernel keeps them.
struct ProcessCounters {
    // User plus system CPU time since the process began, nanoseconds.
    std::uint64_t cpuTimeNS = 0;
    // Start time in clock ticks since boot: with the pid, it tells one
    // process from a later one that reuses the pid.
    std::uint64_t startTicks = 0;
    std::int32_t ppid = 0;
    // The command name the kernel shows (it changes when the process runs
    // another program); empty where not known.
    std::string command{};

    friend bool operator==(const ProcessCounters&, const ProcessCounters&) = default;
};

} // namespace vantorel
