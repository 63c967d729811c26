#include "core/sensors/AppLiveness.h"

#include <algorithm>

namespace vantorel {

bool AppLiveness::isRunning(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids,
                            ApplicationScopes& applications, ProcessProbe& probe) {
    const bool anyBundleID = std::any_of(bundleIDs.begin(), bundleIDs.end(), [](const auto& id) { return !id.empty(); });
    if (anyBundleID) {
        // One reading of the session serves every identifier.
        const auto running = applications.runningApplications();
        for (const auto& id : bundleIDs) {
            if (id.empty()) continue;
            const bool found = std::any_of(running.begin(), running.end(), [&](const RunningApplication& app) {
                return app.bundleIdentifier && *app.bundleIdentifier == id;
            });
            if (found) return true;
        }
        return false;
    }
    for (const auto pid : pids) {
        if (pid <= 0) continue;
        const auto result = probe.sendNullSignal(pid);
        if (result == ProcessProbe::Result::delivered || result == ProcessProbe::Result::notPermitted) return true;
    }
    return false;
}

bool AppLiveness::isRunning(const std::string& bundlePath, const std::vector<RunningApplication>& running) {
    return std::any_of(running.begin(), running.end(),
                       [&](const RunningApplication& app) { return app.bundlePath && *app.bundlePath == bundlePath; });
}

bool AppLiveness::isRunning(const std::string& bundlePath, ApplicationScopes& applications) {
    return isRunning(bundlePath, applications.runningApplications());
}

} // namespace vantorel
