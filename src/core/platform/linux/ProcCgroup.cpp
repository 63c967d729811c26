/*
 * Scans the text of /proc/<pid>/cgroup one line at a time for the "0::" entry of the unified
 * hierarchy, and returns its path only when that path is absolute.
 */
#include "core/platform/linux/ProcCgroup.h"

namespace vantorel {

std::optional<std::string> ProcCgroup::unifiedPath(std::string_view content) {
    while (!content.empty()) {
        const auto eol = content.find('\n');
        const auto line = content.substr(0, eol);
        // A last line with no newline empties the view, so the loop ends after handling it.
        content.remove_prefix(eol == std::string_view::npos ? content.size() : eol + 1);
        if (line.starts_with("0::")) {
            auto path = line.substr(3);
            // A process in a cgroup that was removed reads "… (deleted)".
            if (path.empty() || path.front() != '/') return std::nullopt;
            return std::string(path);
        }
    }
    return std::nullopt;
}

} // namespace vantorel
