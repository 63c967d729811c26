#pragma once

#include <cstdint>

namespace vantorel {

// Asks whether a process exists by sending it the null signal, which checks
// the process without delivering anything.
class ProcessProbe {
public:
    enum class Result {
        delivered,     // the process exists and we may signal it
        notPermitted,  // the process exists but belongs to someone else
        noSuchProcess,
        failed,        // any other refusal
    };

    virtual ~ProcessProbe() = default;
    // Only for pid > 0: 0 and negative values address process groups.
    virtual Result sendNullSignal(std::int32_t pid) = 0;
};

} // namespace vantorel
