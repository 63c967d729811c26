#include "core/alerts/AppTerminationService.h"

#include <algorithm>
#include <cctype>


namespace vantorel {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::vector<ProcessIdentity> distinct(const std::vector<ProcessIdentity>& pids) {
    std::vector<ProcessIdentity> out;
    for (const auto& p : pids)
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

} // namespace

AppTerminationService::AppTerminationService(Workspace& workspace, std::int32_t ownPID)
    : workspace_(workspace), ownPID_(ownPID) {}

const std::set<std::string>& AppTerminationService::protectedBundleIDs() {
    // Kept lower-cased: the test ignores case.
    static const std::set<std::string> ids = {
        "com.apple.finder", "com.apple.loginwindow",    "com.apple.windowserver",
        "com.apple.dock",   "com.apple.systemuiserver", "com.apple.controlcenter",
    };
    return ids;
}

bool AppTerminationService::isProtected(const std::vector<std::string>& bundleIDs) {
    return std::any_of(bundleIDs.begin(), bundleIDs.end(),
                       [](const std::string& id) { return protectedBundleIDs().count(lower(id)) > 0; });
}

bool AppTerminationService::needsWarning(const std::vector<std::string>& bundleIDs) {
    return std::all_of(bundleIDs.begin(), bundleIDs.end(), [](const std::string& id) { return id.empty(); });
}

bool AppTerminationService::isOwn(const WorkspaceApplication& application) const {
    return !application.processes.empty() && application.processes.front().pid == ownPID_;
}

std::vector<WorkspaceApplication> AppTerminationService::applicationsOf(const std::vector<std::string>& bundleIDs) {
    std::set<std::string> wanted;
    for (const auto& id : bundleIDs)
        if (!id.empty()) wanted.insert(id);
    std::vector<WorkspaceApplication> out;
    if (wanted.empty()) return out;
    for (auto& app : workspace_.runningApplications())
        if (wanted.count(app.bundleIdentifier) && !isOwn(app)) out.push_back(std::move(app));
    return out;
}

bool AppTerminationService::terminate(const std::vector<std::string>& bundleIDs,
                                      const std::vector<ProcessIdentity>& pids) {
    if (isProtected(bundleIDs)) return false;
    bool reached = false;
    for (const auto& app : applicationsOf(bundleIDs)) {
        workspace_.terminate(app);
        reached = true;
    }
    if (reached) return true;
    // An application reached through a sampled pid must still be the sampled
    // process (pid and start time); a reused pid falls through to
    // signalProcess, which refuses it as well.
    for (const auto& p : distinct(pids)) {
        if (p.pid <= 0 || p.pid == ownPID_) continue;
        if (auto app = workspace_.application(p.pid); app && !isOwn(*app) && app->processes.front() == p) {
            workspace_.terminate(*app);
            reached = true;
        } else if (workspace_.signalProcess(p, false)) {
            reached = true;
        }
    }
    return reached;
}

bool AppTerminationService::forceTerminate(const std::vector<std::string>& bundleIDs,
                                           const std::vector<ProcessIdentity>& pids) {
    if (isProtected(bundleIDs)) return false;
    bool reached = false;
    std::set<std::int32_t> handled;
    for (const auto& app : applicationsOf(bundleIDs)) {
        for (const auto& p : app.processes) handled.insert(p.pid);
        workspace_.forceTerminate(app);
        reached = true;
    }
    for (const auto& p : distinct(pids)) {
        if (p.pid <= 0 || p.pid == ownPID_ || handled.count(p.pid)) continue;
        if (auto app = workspace_.application(p.pid); app && !isOwn(*app) && app->processes.front() == p) {
            workspace_.forceTerminate(*app);
            reached = true;
        } else if (workspace_.signalProcess(p, true)) {
            reached = true;
        }
    }
    return reached;
}

} // namespace vantorel
