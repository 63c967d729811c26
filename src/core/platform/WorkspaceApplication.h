#pragma once

#include <string>
#include <vector>

#include "core/platform/ProcessIdentity.h"

namespace vantorel {

// One running application of the session: its identifier, its name and its
// own processes (the main one first).
struct WorkspaceApplication {
    std::string bundleIdentifier{};
    std::string name{};
    std::vector<ProcessIdentity> processes{};

    bool operator==(const WorkspaceApplication&) const = default;
};

} // namespace vantorel
