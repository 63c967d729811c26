#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Finds the .desktop file of a desktop application id in the XDG data
// directories (user first), remembering the files found.
class DesktopEntryIndex {
public:
    explicit DesktopEntryIndex(std::vector<std::filesystem::path> dataDirs);
    // $XDG_DATA_HOME, $XDG_DATA_DIRS and the flatpak exports, in that order.
    static std::vector<std::filesystem::path> defaultDataDirs();

    std::optional<std::string> find(const std::string& appID);

private:
    std::vector<std::filesystem::path> dirs_;
    std::map<std::string, std::string> cache_;
};

} // namespace vantorel
