#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/platform/ProcessIdentity.h"
#include "core/platform/Workspace.h"

namespace vantorel {

// Quits applications on the user's behalf: by application identifier first,
// then by the sampled processes. Never touches its own process, pid <= 0 or a
// protected identifier; the workspace refuses the rest of what is unsafe.
class AppTerminationService {
public:
    AppTerminationService(Workspace& workspace, std::int32_t ownPID);

    static const std::set<std::string>& protectedBundleIDs();
    // True when any identifier is protected (without regard to case).
    static bool isProtected(const std::vector<std::string>& bundleIDs);
    // True when not one identifier is non-empty: only bare processes can be signalled.
    static bool needsWarning(const std::vector<std::string>& bundleIDs);

    bool terminate(const std::vector<std::string>& bundleIDs, const std::vector<ProcessIdentity>& pids);
    bool forceTerminate(const std::vector<std::string>& bundleIDs, const std::vector<ProcessIdentity>& pids);

private:
    std::vector<WorkspaceApplication> applicationsOf(const std::vector<std::string>& bundleIDs);
    bool isOwn(const WorkspaceApplication& application) const;

    Workspace& workspace_;
    std::int32_t ownPID_;
};

} // namespace vantorel
