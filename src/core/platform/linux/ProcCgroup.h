#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// /proc/<pid>/cgroup: the process's place in the unified (v2) hierarchy.
struct ProcCgroup {
    // The path of the "0::" line ("/user.slice/…/app-…scope"); absent without one.
    static std::optional<std::string> unifiedPath(std::string_view content);
};

} // namespace vantorel
