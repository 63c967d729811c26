#pragma once

#include <cstdint>

#include "core/support/Instant.h"

namespace vantorel {

// The slower facts of one process, read once per process lifetime.
struct ProcessInfo {
    std::int32_t ppid = 0;
    std::uint32_t uid = 0;
    // Start instant, whole seconds (sub-second part dropped).
    Instant start;

    friend bool operator==(const ProcessInfo&, const ProcessInfo&) = default;
};

} // namespace vantorel
