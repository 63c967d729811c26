/*
 * Decides whether an application still runs. When any non-empty bundle identifier is given, it
 * matches them against the session's running applications; otherwise it sends a null signal to
 * each positive pid. The overloads differ only in whether they read the session themselves or take
 * a list the caller read once. needsApplications tells that caller whether the reading is needed
 * at all.
 */
#include "core/sensors/AppLiveness.h"

#include <algorithm>

namespace vantorel {
namespace {

bool anyNonEmpty(const std::vector<std::string>& ids) {
    return std::any_of(ids.begin(), ids.end(), [](const auto& id) { return !id.empty(); });
}

bool anyRunning(const std::vector<std::string>& bundleIDs, const std::vector<RunningApplication>& running) {
    for (const auto& id : bundleIDs) {
        if (id.empty()) continue;
        const bool found = std::any_of(running.begin(), running.end(), [&](const RunningApplication& app) {
            // Applications that report no identifier never match.
            return app.bundleIdentifier && *app.bundleIdentifier == id;
        });
        if (found) return true;
    }
    return false;
}

bool anyPIDAlive(const std::vector<std::int32_t>& pids, ProcessProbe& probe) {
    for (const auto pid : pids) {
        if (pid <= 0) continue;
        const auto result = probe.sendNullSignal(pid);
        // Not permitted still proves the process exists; any other result counts as gone and the
        // next pid is tried.
        if (result == ProcessProbe::Result::delivered || result == ProcessProbe::Result::notPermitted) return true;
    }
    return false;
}

} // namespace

bool AppLiveness::isRunning(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids,
                            ApplicationScopes& applications, ProcessProbe& probe) {
    // One reading of the session serves every identifier.
    if (anyNonEmpty(bundleIDs)) return anyRunning(bundleIDs, applications.runningApplications());
    return anyPIDAlive(pids, probe);
}

bool AppLiveness::isRunning(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids,
                            const std::vector<RunningApplication>& running, ProcessProbe& probe) {
    if (anyNonEmpty(bundleIDs)) return anyRunning(bundleIDs, running);
    return anyPIDAlive(pids, probe);
}

bool AppLiveness::needsApplications(const std::vector<std::string>& bundleIDs) { return anyNonEmpty(bundleIDs); }

bool AppLiveness::isRunning(const std::string& bundlePath, const std::vector<RunningApplication>& running) {
    return std::any_of(running.begin(), running.end(),
                       [&](const RunningApplication& app) { return app.bundlePath && *app.bundlePath == bundlePath; });
}

bool AppLiveness::isRunning(const std::string& bundlePath, ApplicationScopes& applications) {
    return isRunning(bundlePath, applications.runningApplications());
}

} // namespace vantorel
