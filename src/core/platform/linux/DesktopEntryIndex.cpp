/*
 * Finds an application id's .desktop file by probing <dir>/applications/<id>.desktop in each data
 * directory in order; the first regular file wins. defaultDataDirs builds that order from the
 * environment. find remembers hits per instance in cache_, so a file that is deleted later is
 * still returned.
 */
#include "core/platform/linux/DesktopEntryIndex.h"

#include <sys/stat.h>

#include <cstdlib>

#include "core/support/Paths.h"

namespace vantorel {

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::filesystem::path> dataDirs) : dirs_(std::move(dataDirs)) {}

std::vector<std::filesystem::path> DesktopEntryIndex::defaultDataDirs() {
    std::vector<std::filesystem::path> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute. Unset, empty or relative values fall back to
    // ~/.local/share.
    dirs.push_back(home && *home == '/' ? std::filesystem::path(home) : Paths::home() / ".local/share");
    dirs.push_back(Paths::home() / ".local/share/flatpak/exports/share");
    const char* list = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS uses this default. Empty and relative entries are dropped,
    // so "/opt/share::rel:/usr/share" yields /opt/share and /usr/share.
    std::string_view rest = list && *list ? list : "/usr/local/share:/usr/share";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto dir = rest.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') dirs.emplace_back(dir);
        // With no colon left, the whole remainder is consumed and the loop ends.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    dirs.emplace_back("/var/lib/flatpak/exports/share");
    return dirs;
}

std::optional<std::string> DesktopEntryIndex::find(const std::string& appID) {
    if (const auto it = cache_.find(appID); it != cache_.end()) return it->second;
    std::optional<std::string> found;
    // An id never holds a path separator; anything else is not ours to look up.
    if (!appID.empty() && appID.find('/') == std::string::npos && appID != "." && appID != "..") {
        for (const auto& dir : dirs_) {
            const auto file = dir / "applications" / (appID + ".desktop");
            struct stat st{};
            // stat follows links, so a link to a regular file counts. A directory or a dangling
            // link does not.
            if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                found = file.string();
                break;
            }
        }
    }
    // Only answers found are kept: an application installed later is found then.
    if (found) cache_.emplace(appID, *found);
    return found;
}

} // namespace vantorel
