#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/platform/RunningApplication.h"

namespace vantorel {

// Which application a process belongs to: the running applications of the
// session and the process responsible for each process.
class ApplicationScopes {
public:
    virtual ~ApplicationScopes() = default;
    // Reads the session's applications afresh.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // The main process of the application the pid belongs to; absent when the
    // pid belongs to none.
    virtual std::optional<std::int32_t> responsiblePID(std::int32_t pid) = 0;
};

} // namespace vantorel
