/*
 * Finds one user's running applications by walking the cgroup subtree of that user's systemd
 * service, and maps any pid back to the application unit that holds it. runningApplications starts
 * walk at user@<uid>.service. walk goes down only through ".slice" directories. Each directory
 * that SystemdAppUnit recognizes becomes one application: its leader comes from leaderOf, and its
 * identifier and path come from the first candidate id the desktop index knows. leaderOf keeps
 * each scope's leader, by pid and start ticks, in leaders_, which walk and responsiblePID share.
 */
#include "core/platform/linux/LinuxApplicationScopes.h"

#include <charconv>
#include <set>

#include "core/platform/linux/SystemdAppUnit.h"

namespace vantorel {

namespace {

constexpr int maxScopeDepth = 6;

// Splits newline-separated decimal pids, as in cgroup.procs, and skips any line that is not a
// whole positive number; e.g. "12\n\nx\n34" gives 12, 34.
std::vector<std::int32_t> parsePIDList(std::string_view text) {
    std::vector<std::int32_t> pids;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const auto line = text.substr(0, eol);
        std::int32_t pid = 0;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), pid);
        if (ec == std::errc() && end == line.data() + line.size() && pid > 0) pids.push_back(pid);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    }
    return pids;
}

// "a/b/app-x.scope" gives "app-x.scope"; a path without a slash comes back whole.
std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

LinuxApplicationScopes::LinuxApplicationScopes(std::filesystem::path procRoot, std::filesystem::path cgroupRoot,
                                               uid_t uid, std::vector<std::filesystem::path> dataDirs)
    : processes_(std::move(procRoot)), cgroups_(std::move(cgroupRoot)), uid_(uid), desktop_(std::move(dataDirs)) {}

std::vector<RunningApplication> LinuxApplicationScopes::runningApplications() {
    std::vector<RunningApplication> apps;
    const auto uid = std::to_string(uid_);
    walk("user.slice/user-" + uid + ".slice/user@" + uid + ".service", 0, apps);
    return apps;
}

void LinuxApplicationScopes::walk(const std::string& relative, int depth, std::vector<RunningApplication>& out) {
    // Depth counts the slices passed below the user service; a subtree deeper than six levels is
    // skipped.
    if (depth > maxScopeDepth) return;
    for (const auto& name : cgroups_.listDirectories(relative)) {
        const auto child = relative + "/" + name;
        const auto unit = SystemdAppUnit::parse(name);
        if (!unit) {
            // Applications sit in slices; services hold their own processes.
            if (name.ends_with(".slice")) walk(child, depth + 1, out);
            continue;
        }
        const auto leader = leaderOf(child);
        if (!leader) continue;
        // Without a desktop entry, the first candidate id stays the identifier and the path stays
        // empty.
        RunningApplication app{*leader, unit->candidateIDs.front(), std::nullopt};
        for (const auto& id : unit->candidateIDs) {
            if (auto file = desktop_.find(id)) {
                app.bundleIdentifier = id;
                app.bundlePath = std::move(file);
                break;
            }
        }
        out.push_back(std::move(app));
    }
}

std::optional<std::int32_t> LinuxApplicationScopes::leaderOf(const std::string& scopeRelative) {
    // A remembered leader is reused only while its pid still has the same start ticks; a recycled
    // pid has other start ticks, so the entry is dropped and cgroup.procs is read again.
    if (const auto it = leaders_.find(scopeRelative); it != leaders_.end()) {
        const auto s = processes_.stat(it->second.pid);
        if (s && s->startTicks == it->second.startTicks) return it->second.pid;
        leaders_.erase(it);
    }
    const auto procs = cgroups_.read(scopeRelative + "/cgroup.procs", 1 << 20);
    if (!procs) return std::nullopt;
    const auto members = parsePIDList(*procs);
    const std::set<std::int32_t> memberSet(members.begin(), members.end());
    std::optional<Leader> leader;
    for (const auto pid : members) {
        const auto s = processes_.stat(pid);
        // A member whose parent is also a member is someone's child; only members with an outside
        // parent can lead.
        if (!s || memberSet.contains(s->ppid)) continue;
        // The earliest start wins, and a tie goes to the lower pid, so repeated calls pick the
        // same leader.
        if (!leader || s->startTicks < leader->startTicks || (s->startTicks == leader->startTicks && pid < leader->pid))
            leader = Leader{pid, s->startTicks};
    }
    if (!leader) return std::nullopt;
    leaders_[scopeRelative] = *leader;
    return leader->pid;
}

std::optional<std::int32_t> LinuxApplicationScopes::responsiblePID(std::int32_t pid) {
    const auto path = processes_.cgroupPath(pid);
    if (!path) return std::nullopt;
    // The nearest enclosing application unit.
    std::string relative = path->substr(1);
    while (!relative.empty()) {
        if (SystemdAppUnit::parse(lastComponent(relative))) return leaderOf(relative);
        const auto slash = relative.rfind('/');
        if (slash == std::string::npos) break;
        relative.resize(slash);
    }
    return std::nullopt;
}

} // namespace vantorel
