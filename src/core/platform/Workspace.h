#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/ProcessIdentity.h"
#include "core/platform/SignalResult.h"
#include "core/platform/WorkspaceApplication.h"
#include "core/support/Observable.h"

namespace vantorel {

// The session's running applications: asking them to quit, forcing them, and
// hearing when one has ended.
class Workspace {
public:
    // An application whose last process is gone.
    struct Ended {
        std::optional<std::string> bundleIdentifier{};
        std::string name{};
        bool operator==(const Ended&) const = default;
    };

    virtual ~Workspace() = default;

    virtual std::vector<WorkspaceApplication> runningApplications() = 0;
    // The running application whose main process this is.
    virtual std::optional<WorkspaceApplication> application(std::int32_t pid) = 0;
    // Sends the application's own processes SIGTERM (or SIGKILL): sent when at
    // least one was signalled, else refused when one could not be, else gone.
    virtual SignalResult terminate(const WorkspaceApplication& application) = 0;
    virtual SignalResult forceTerminate(const WorkspaceApplication& application) = 0;
    // Signals one process only while it is still the one sampled.
    virtual SignalResult signalProcess(ProcessIdentity process, bool force) = 0;
    // Called on a thread of the workspace's own; only applications are told.
    [[nodiscard]] virtual Subscription onApplicationEnded(std::function<void(const Ended&)> callback) = 0;
};

} // namespace vantorel
