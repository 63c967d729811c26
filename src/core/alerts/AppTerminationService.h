#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/platform/ProcessIdentity.h"
#include "core/platform/SignalResult.h"
#include "core/platform/Workspace.h"

namespace vantorel {

// Quits applications on the user's behalf: by application identifier first,
// then by the processes as they were sampled (pid and start time), so a pid
// taken by another process since is never signalled. Never touches its own
// process, pid <= 0 or a protected identifier; the workspace refuses the rest
// of what is unsafe.
class AppTerminationService {
public:
    AppTerminationService(Workspace& workspace, std::int32_t ownPID);

    static const std::set<std::string>& protectedBundleIDs();
    // True when any identifier is protected (without regard to case).
    static bool isProtected(const std::vector<std::string>& bundleIDs);
    // True when not one identifier is non-empty: only bare processes can be signalled.
    static bool needsWarning(const std::vector<std::string>& bundleIDs);

    // Sent when at least one application or sampled process was asked to
    // quit; refused when something is there that may not be signalled (a
    // protected identifier refuses the whole request); gone when nothing of
    // it is left.
    SignalResult terminate(const std::vector<std::string>& bundleIDs, const std::vector<ProcessIdentity>& pids);
    SignalResult forceTerminate(const std::vector<std::string>& bundleIDs, const std::vector<ProcessIdentity>& pids);

private:
    std::vector<WorkspaceApplication> applicationsOf(const std::vector<std::string>& bundleIDs);
    bool isOwn(const WorkspaceApplication& application) const;

    Workspace& workspace_;
    std::int32_t ownPID_;
};

} // namespace vantorel
