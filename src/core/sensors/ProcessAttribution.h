#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/ApplicationScopes.h"
#include "core/platform/ProcessTable.h"

namespace vantorel {

// Responsible process, executable path and the system-path test.
class ProcessAttribution {
public:
    ProcessAttribution(ProcessTable& processes, ApplicationScopes& scopes);

    std::optional<std::int32_t> responsiblePID(std::int32_t pid);
    std::optional<std::string> execPath(std::int32_t pid);

    static bool isSystemPath(std::string_view path);
    // The path up to and including its first component ending in ".app".
    static std::optional<std::string> appBundlePath(std::string_view path);
    // Contains ".app/" or ends with ".app".
    static bool isInAppBundle(std::string_view path);

private:
    ProcessTable& processes_;
    ApplicationScopes& scopes_;
};

} // namespace vantorel
