/*
 * Quits or force-quits a group on the user's behalf in two passes. The first pass covers every
 * running workspace application whose identifier was asked for. The second covers each distinct
 * sampled process: it is ended through its application only when the workspace still shows that
 * exact identity first in the application's process list, and otherwise it is signalled directly.
 * Every step's result is folded in with combine, starting from gone. The protected list is checked
 * before anything is signalled, and this program's own pid is never signalled.
 */
#include "core/alerts/AppTerminationService.h"

#include <algorithm>
#include <cctype>


namespace vantorel {

namespace {

// Lower-cases byte by byte through unsigned char, because std::tolower on a negative char is
// undefined; "COM.Apple.Dock" becomes "com.apple.dock" and matches the protected set.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Keeps the first of each equal ProcessIdentity in input order; the quadratic scan needs only
// equality, not ordering or hashing.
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

// True as soon as one identifier, compared lower-cased, is in the protected set; an empty list is
// never protected.
bool AppTerminationService::isProtected(const std::vector<std::string>& bundleIDs) {
    return std::any_of(bundleIDs.begin(), bundleIDs.end(),
                       [](const std::string& id) { return protectedBundleIDs().count(lower(id)) > 0; });
}

// Also true for an empty list, since all_of over nothing holds; with no identifier to go by, only
// raw processes remain.
bool AppTerminationService::needsWarning(const std::vector<std::string>& bundleIDs) {
    return std::all_of(bundleIDs.begin(), bundleIDs.end(), [](const std::string& id) { return id.empty(); });
}

// Only the application's first process decides; an application with no processes is never taken
// for this program.
bool AppTerminationService::isOwn(const WorkspaceApplication& application) const {
    return !application.processes.empty() && application.processes.front().pid == ownPID_;
}

// Empty identifiers are dropped and duplicates collapse in the set; with none left, the workspace
// is not asked at all. Matches that are this program are left out, so it never quits itself.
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

SignalResult AppTerminationService::terminate(const std::vector<std::string>& bundleIDs,
                                              const std::vector<ProcessIdentity>& pids) {
    // A protected identifier refuses the whole request before any application or process is
    // signalled.
    if (isProtected(bundleIDs)) return SignalResult::refused;
    SignalResult result = SignalResult::gone;
    for (const auto& app : applicationsOf(bundleIDs)) result = combine(result, workspace_.terminate(app));
    // Once the identifier pass has produced sent, the sampled processes are not tried at all;
    // forceTerminate always goes on to them.
    if (result == SignalResult::sent) return result;
    // An application reached through a sampled pid must still be the sampled
    // process (pid and start time); a reused pid falls through to
    // signalProcess, which finds it gone.
    for (const auto& p : distinct(pids)) {
        // Skipped without touching the result.
        if (p.pid <= 0) continue;
        // This program's own sampled pid adds refused instead of being signalled.
        if (p.pid == ownPID_) {
            result = combine(result, SignalResult::refused);
            continue;
        }
        if (auto app = workspace_.application(p.pid); app && !isOwn(*app) && app->processes.front() == p)
            result = combine(result, workspace_.terminate(*app));
        else
            result = combine(result, workspace_.signalProcess(p, false));
    }
    return result;
}

SignalResult AppTerminationService::forceTerminate(const std::vector<std::string>& bundleIDs,
                                                   const std::vector<ProcessIdentity>& pids) {
    if (isProtected(bundleIDs)) return SignalResult::refused;
    SignalResult result = SignalResult::gone;
    // Pids of every process in an application already force-quit, so the sampled pass does not
    // signal them a second time.
    std::set<std::int32_t> handled;
    for (const auto& app : applicationsOf(bundleIDs)) {
        for (const auto& p : app.processes) handled.insert(p.pid);
        result = combine(result, workspace_.forceTerminate(app));
    }
    // Unlike terminate, this pass always runs, so sampled processes outside the matched
    // applications are still signalled with force.
    for (const auto& p : distinct(pids)) {
        if (p.pid <= 0 || handled.count(p.pid)) continue;
        if (p.pid == ownPID_) {
            result = combine(result, SignalResult::refused);
            continue;
        }
        if (auto app = workspace_.application(p.pid); app && !isOwn(*app) && app->processes.front() == p)
            result = combine(result, workspace_.forceTerminate(*app));
        else
            result = combine(result, workspace_.signalProcess(p, true));
    }
    return result;
}

} // namespace vantorel
