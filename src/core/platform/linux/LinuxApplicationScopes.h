#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/platform/ApplicationScopes.h"
#include "core/platform/linux/DesktopEntryIndex.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/RootDir.h"

namespace vantorel {

// Applications from the systemd user scopes the desktop puts each launched
// application in (app-…-<id>-….scope, flatpak included), named by their
// XDG .desktop files. The main process of a scope is its member whose parent
// lies outside the scope.
class LinuxApplicationScopes final : public ApplicationScopes {
public:
    LinuxApplicationScopes(std::filesystem::path procRoot, std::filesystem::path cgroupRoot, uid_t uid,
                           std::vector<std::filesystem::path> dataDirs);

    std::vector<RunningApplication> runningApplications() override;
    std::optional<std::int32_t> responsiblePID(std::int32_t pid) override;

private:
    void walk(const std::string& relative, int depth, std::vector<RunningApplication>& out);
    std::optional<std::int32_t> leaderOf(const std::string& scopeRelative);

    LinuxProcessTable processes_;
    RootDir cgroups_;
    uid_t uid_;
    DesktopEntryIndex desktop_;
    struct Leader {
        std::int32_t pid = 0;
        std::uint64_t startTicks = 0;
    };
    // Scope path (relative to the cgroup root) to its main process, kept
    // while that process lives.
    std::map<std::string, Leader> leaders_;
};

} // namespace vantorel
