/*
 * Lists and signals the user's applications and reports when each one ends. runningApplications
 * copies the scope list under scopesMutex_. describe and ownProcesses then turn each entry into
 * its main process plus the scope members that descend from it within its session, read from /proc
 * and the cgroup tree. signalProcess opens a pidfd, rechecks the start time and refuses protected
 * or foreign processes before sending. The first onApplicationEnded starts a watcher thread that
 * polls one pidfd per tracked process plus an eventfd used to wake or stop it. tracked_ is shared
 * with refresh() under trackMutex_, which is taken after watchMutex_ whenever both are held.
 */
#include "core/platform/linux/LinuxWorkspace.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>

#include "core/platform/linux/ProcCgroup.h"
#include "core/platform/linux/ProcStat.h"
#include "core/support/Log.h"
#include "core/support/ProgramThread.h"

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif

namespace vantorel {

namespace {

// Raw system calls with flags 0; each yields -1 with errno set on failure.
int pidfdOpen(std::int32_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool pidfdSignal(int fd, int sig) { return ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0; }

// Closes the descriptor when the scope ends, so every early return in signalProcess releases the
// pidfd.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

} // namespace

LinuxWorkspace::LinuxWorkspace(std::filesystem::path procRoot, std::filesystem::path cgroupRoot,
                               std::vector<uid_t> uids, ApplicationScopes& scopes, NameOf nameOf,
                               std::chrono::milliseconds refresh)
    : proc_(std::move(procRoot)), cgroups_(std::move(cgroupRoot)), uids_(std::move(uids)), scopes_(scopes),
      nameOf_(std::move(nameOf)), refresh_(refresh) {}

LinuxWorkspace::~LinuxWorkspace() { stopWatching(); }

bool LinuxWorkspace::isProtectedProcessName(std::string_view comm) {
    // comm is cut to 15 characters by the kernel.
    static const std::set<std::string_view> names = {
        "systemd",         "init",           "dbus-daemon",     "dbus-broker",     "dbus-broker-lau",
        "Xorg",            "Xwayland",       "X",               "gnome-shell",     "gnome-session-b",
        "gnome-session",   "mutter",         "kwin_wayland",    "kwin_x11",        "kwin_wayland_wr",
        "plasmashell",     "ksmserver",      "startplasma-way", "startplasma-x11", "pipewire",
        "pipewire-pulse",  "wireplumber",    "pulseaudio",      "sway",            "Hyprland",
        "weston",          "labwc",          "wayfire",         "river",           "niri",
        "xfwm4",           "xfce4-session",  "xfce4-panel",     "cinnamon",        "cinnamon-sessio",
        "budgie-wm",       "budgie-panel",   "mate-session",    "marco",           "openbox",
        "gdm-wayland-ses", "gdm-x-session",  "gdm",             "sddm",            "lightdm",
        "login",           "sshd",           "xdg-desktop-por", "at-spi-bus-laun", "at-spi2-registr",
    };
    return names.count(comm) > 0;
}

std::optional<ProcessIdentity> LinuxWorkspace::identify(std::int32_t pid) const {
    // pid 0 and negative pids are rejected before /proc is read.
    if (pid <= 0) return std::nullopt;
    const auto line = proc_.read(std::to_string(pid) + "/stat");
    if (!line) return std::nullopt;
    const auto stat = ProcStat::parse(*line);
    // A zombie has ended already: nothing to signal, nothing to watch.
    if (!stat || stat->state == 'Z' || stat->state == 'X') return std::nullopt;
    // The start time paired with the pid tells a process apart from a later one reusing the same
    // pid.
    return ProcessIdentity{pid, stat->startTicks};
}

SignalResult LinuxWorkspace::signalProcess(ProcessIdentity process, bool force) {
    if (process.pid <= 0) return SignalResult::gone;
    // pid 1 and this program itself are refused before any lookup, even though they belong to the
    // user.
    if (process.pid == 1 || process.pid == ::getpid()) return SignalResult::refused;
    const std::string dir = std::to_string(process.pid);
    Fd pidfd(pidfdOpen(process.pid));
    // ESRCH means no such process, so the target is gone. Any other failure counts as refused.
    if (pidfd.fd < 0) return errno == ESRCH ? SignalResult::gone : SignalResult::refused;
    // Confirmed after the pidfd is open: if the start time still matches, the
    // pidfd names the sampled process and cannot be moved to another one.
    const auto now = identify(process.pid);
    if (!now || now->startTicks != process.startTicks) return SignalResult::gone;
    struct stat st{};
    // The owner of /proc/<pid> is taken as the process's account and must be one of uids_.
    if (::fstatat(proc_.fd(), dir.c_str(), &st, 0) != 0) return SignalResult::gone;
    if (std::find(uids_.begin(), uids_.end(), st.st_uid) == uids_.end()) return SignalResult::refused;
    const auto comm = proc_.read(dir + "/comm");
    if (!comm) return SignalResult::gone;
    // comm ends with a newline, so it is trimmed before the exact-name lookup.
    if (isProtectedProcessName(trimmed(*comm))) return SignalResult::refused;
    // SIGTERM asks the process to end. force sends SIGKILL instead, which cannot be caught.
    if (pidfdSignal(pidfd.fd, force ? SIGKILL : SIGTERM)) return SignalResult::sent;
    return errno == ESRCH ? SignalResult::gone : SignalResult::refused;
}

SignalResult LinuxWorkspace::signalAll(const WorkspaceApplication& application, bool force) {
    // An application with no processes reports gone. Otherwise each process's result is folded in
    // with combine.
    SignalResult result = SignalResult::gone;
    for (const auto& p : application.processes) result = combine(result, signalProcess(p, force));
    return result;
}

SignalResult LinuxWorkspace::terminate(const WorkspaceApplication& application) {
    return signalAll(application, false);
}

SignalResult LinuxWorkspace::forceTerminate(const WorkspaceApplication& application) {
    return signalAll(application, true);
}

std::vector<ProcessIdentity> LinuxWorkspace::ownProcesses(std::int32_t mainPID) {
    std::vector<ProcessIdentity> out;
    const std::string mainDir = std::to_string(mainPID);
    const auto mainLine = proc_.read(mainDir + "/stat");
    const auto main = mainLine ? ProcStat::parse(*mainLine) : std::nullopt;
    if (!main || main->state == 'Z' || main->state == 'X') return out;
    // The main process is always the first entry, and application() compares only that entry.
    out.push_back({mainPID, main->startTicks});
    const auto cgroup = proc_.read(mainDir + "/cgroup");
    const auto scope = cgroup ? ProcCgroup::unifiedPath(*cgroup) : std::nullopt;
    // substr(1) drops the leading character so the path reads relative to cgroups_. A path shorter
    // than two characters is not followed, and only the main process is returned.
    if (!scope || scope->size() < 2) return out;
    // cgroup.procs is read up to 1 << 20 bytes. If it cannot be read, only the main process is
    // returned.
    const auto members = cgroups_.read(scope->substr(1) + "/cgroup.procs", 1 << 20);
    if (!members) return out;

    // The scope's members, with their parents and sessions.
    struct Member {
        std::int32_t ppid = 0;
        std::int32_t session = 0;
        std::uint64_t startTicks = 0;
    };
    std::map<std::int32_t, Member> scoped;
    std::size_t start = 0;
    while (start < members->size()) {
        // The last line may lack a newline: find then gives npos, and min clamps end to the size.
        const auto end = std::min(members->find('\n', start), members->size());
        const std::string text = members->substr(start, end - start);
        start = end + 1;
        std::int32_t pid = 0;
        // A blank or non-numeric line makes stoi throw and is skipped.
        try {
            pid = std::stoi(text);
        } catch (...) {
            continue;
        }
        // The main process is already in out, and pids 0 and 1 are never taken as members.
        if (pid == mainPID || pid <= 1) continue;
        const auto line = proc_.read(std::to_string(pid) + "/stat");
        const auto st = line ? ProcStat::parse(*line) : std::nullopt;
        if (!st || st->state == 'Z' || st->state == 'X') continue;
        scoped.emplace(pid, Member{st->ppid, st->session, st->startTicks});
    }
    // Its own processes descend from the main one and stay in its session: a
    // wrapper's program and an interpreter's children are; a terminal's
    // shells start sessions of their own, so they and what runs in them are
    // not, nor are other programs that merely share the scope.
    const auto isOwn = [&](std::int32_t pid) {
        // Walks up the parent chain inside the scope. Every process on the way must share the main
        // process's session, and the walk succeeds on reaching a child of the main one. With main
        // 100 in session 100, 101 (ppid 100, session 100) is own, while 102 (ppid 101, session
        // 102) and its child 103 are not. A parent outside the scope ends the walk with false, and
        // seen stops a parent loop.
        std::set<std::int32_t> seen;
        for (auto it = scoped.find(pid); it != scoped.end() && seen.insert(it->first).second;
             it = scoped.find(it->second.ppid)) {
            if (it->second.session != main->session) return false;
            if (it->second.ppid == mainPID) return true;
        }
        return false;
    };
    // Because scoped is a map, the members follow the main process in ascending pid order.
    for (const auto& [pid, member] : scoped)
        if (isOwn(pid)) out.push_back({pid, member.startTicks});
    return out;
}

std::optional<WorkspaceApplication> LinuxWorkspace::describe(const RunningApplication& app) {
    // An entry needs a non-empty identifier and a pid above 1.
    if (!app.bundleIdentifier || app.bundleIdentifier->empty() || app.pid <= 1) return std::nullopt;
    WorkspaceApplication out;
    out.bundleIdentifier = *app.bundleIdentifier;
    const auto name = nameOf_ ? nameOf_(app) : std::nullopt;
    // Without a nameOf function, or when it gives an empty name, the identifier doubles as the
    // name.
    out.name = name && !name->empty() ? *name : out.bundleIdentifier;
    out.processes = ownProcesses(app.pid);
    // An application whose main process has ended or is a zombie is left out.
    if (out.processes.empty()) return std::nullopt;
    return out;
}

std::vector<WorkspaceApplication> LinuxWorkspace::runningApplications() {
    std::vector<RunningApplication> apps;
    {
        // Only the copy is made under scopesMutex_; the /proc reads in describe run unlocked.
        std::lock_guard lock(scopesMutex_);
        apps = scopes_.runningApplications();
    }
    std::vector<WorkspaceApplication> out;
    for (const auto& app : apps)
        if (auto described = describe(app)) out.push_back(std::move(*described));
    return out;
}

std::optional<WorkspaceApplication> LinuxWorkspace::application(std::int32_t pid) {
    for (auto& app : runningApplications())
        if (app.processes.front().pid == pid) return std::move(app);
    return std::nullopt;
}

Subscription LinuxWorkspace::onApplicationEnded(std::function<void(const Ended&)> callback) {
    // The callback is subscribed even when the watcher cannot start, and a later call tries the
    // eventfd again.
    auto subscription = ended_.subscribe(std::move(callback));
    std::lock_guard lock(watchMutex_);
    // Only the first successful call starts the watcher; later calls just add callbacks.
    if (!watcher_.joinable()) {
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ >= 0) {
            // The applications of this moment are watched before the caller goes on.
            {
                std::lock_guard tracking(trackMutex_);
                track(runningApplications());
            }
            // The thread captures this, so the destructor's stopWatching joins it before the
            // members are destroyed.
            watcher_ = ProgramThread::start([this] { watch(); });
        }
        else logger("Workspace")->error("cannot watch application exits: eventfd failed");
    }
    return subscription;
}

void LinuxWorkspace::refresh() {
    std::lock_guard lock(watchMutex_);
    // Without a watcher there is nothing to hand over, so the scope list is not even read.
    if (!watcher_.joinable()) return;
    const auto apps = runningApplications();
    bool added = false;
    {
        std::lock_guard tracking(trackMutex_);
        added = track(apps);
    }
    // The watcher waits on the descriptors it has; only new ones wake it.
    if (added) wakeWatcher();
}

void LinuxWorkspace::wakeWatcher() {
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter. The result is ignored because any non-zero counter already
    // makes poll report the descriptor readable.
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

void LinuxWorkspace::stopWatching() {
    std::lock_guard lock(watchMutex_);
    if (!watcher_.joinable()) return;
    // stopping_ is set before the wake so the woken loop sees it and leaves. The eventfd is closed
    // only after join, so the thread never polls a closed descriptor.
    stopping_ = true;
    wakeWatcher();
    watcher_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
}

bool LinuxWorkspace::track(const std::vector<WorkspaceApplication>& apps) {
    bool added = false;
    for (const auto& app : apps) {
        // operator[] creates an entry for a new identifier. It is erased below when no pidfd could
        // be opened, so an application with no open pidfd does not stay tracked.
        auto& t = tracked_[app.bundleIdentifier];
        t.name = app.name;
        for (const auto& p : app.processes) {
            // A pid that already holds a pidfd is skipped, so repeated calls do not open
            // duplicates.
            if (t.pidfds.count(p.pid)) continue;
            const int fd = pidfdOpen(p.pid);
            if (fd < 0) continue;
            const auto confirmed = identify(p.pid);
            // The same check as in signalProcess: a pid reused since sampling has another start
            // time and is not tracked.
            if (!confirmed || confirmed->startTicks != p.startTicks) {
                ::close(fd);
                continue;
            }
            t.pidfds.emplace(p.pid, fd);
            added = true;
        }
        if (t.pidfds.empty()) tracked_.erase(app.bundleIdentifier);
    }
    // The result tells refresh() whether the watcher must be woken to poll the new descriptors.
    return added;
}

void LinuxWorkspace::watch() {
    auto closeAll = [&] {
        std::lock_guard tracking(trackMutex_);
        for (auto& [id, t] : tracked_)
            for (auto& [pid, fd] : t.pidfds) ::close(fd);
        tracked_.clear();
    };
    // With no refresh of its own the watcher sleeps until an exit, a new
    // application handed over by refresh(), or the end.
    const bool ownRefresh = refresh_ > std::chrono::milliseconds::zero();
    auto lastRefresh = std::chrono::steady_clock::now();
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        if (ownRefresh && now - lastRefresh >= refresh_) {
            const auto apps = runningApplications();
            std::lock_guard tracking(trackMutex_);
            track(apps);
            lastRefresh = now;
        }
        // The poll set is rebuilt on each pass because refresh() can add pidfds. Slot 0 is the
        // eventfd, and owners[0] is a placeholder so that owners[i] stays paired with fds[i].
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        std::vector<std::pair<std::string, std::int32_t>> owners{{"", 0}};
        {
            std::lock_guard tracking(trackMutex_);
            for (const auto& [id, t] : tracked_)
                for (const auto& [pid, fd] : t.pidfds) {
                    fds.push_back({fd, POLLIN, 0});
                    owners.emplace_back(id, pid);
                }
        }
        int timeout = -1;
        if (ownRefresh) {
            // The timeout is the time left until the next own refresh: with refresh 10000 ms and
            // the last refresh 4000 ms ago, it is 6000. An overdue refresh clamps to 0.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(lastRefresh + refresh_ - now);
            timeout = static_cast<int>(std::max<std::int64_t>(wait.count(), 0));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        // A timeout or an interrupted poll loops back, which also runs a refresh that is due.
        if (ready <= 0 || stopping_) continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t sink = 0;
            // Draining the counter keeps the next poll from returning at once.
            [[maybe_unused]] const auto n = ::read(wakeFd_, &sink, sizeof sink);
        }
        std::map<std::string, std::string> emptied; // identifier -> name
        {
            std::lock_guard tracking(trackMutex_);
            for (std::size_t i = 1; i < fds.size(); ++i) {
                // A pidfd becomes readable when its process exits. The owner is looked up again
                // because the lists were copied before the lock was dropped.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const auto it = tracked_.find(owners[i].first);
                if (it == tracked_.end()) continue;
                auto& t = it->second;
                ::close(fds[i].fd);
                t.pidfds.erase(owners[i].second);
                // Only applications whose last tracked process ended are collected, each once
                // because of the map.
                if (t.pidfds.empty()) emptied.emplace(owners[i].first, t.name);
            }
        }
        if (emptied.empty()) continue;
        // A process may have joined the application since the last look.
        const auto running = runningApplications();
        std::vector<Ended> ended;
        {
            std::lock_guard tracking(trackMutex_);
            track(running);
            for (const auto& [id, name] : emptied) {
                const auto it = tracked_.find(id);
                // An application that has live processes again after this tracking is kept and not
                // reported.
                if (it != tracked_.end() && !it->second.pidfds.empty()) continue;
                if (it != tracked_.end()) tracked_.erase(it);
                ended.push_back(Ended{id, name});
            }
        }
        // Callbacks run on the watcher thread, outside trackMutex_.
        for (const auto& e : ended) ended_.emit(e);
    }
    // When stopping, every remaining pidfd is closed and tracked_ is emptied.
    closeAll();
}

} // namespace vantorel
