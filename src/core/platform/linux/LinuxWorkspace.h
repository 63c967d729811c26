#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/ApplicationScopes.h"
#include "core/platform/Workspace.h"
#include "core/platform/linux/RootDir.h"

namespace vantorel {

// The session's applications as the systemd user scopes show them. An
// application's own processes are its main process and the members of its
// scope that descend from it within its session: a wrapper script's program
// and an interpreter's children are its own, while the shells a terminal
// starts (each a session of its own) and the programs run in them are never
// signalled with it, nor anything else that merely shares the scope. Signals go
// through a pidfd opened and then confirmed against the sampled start time,
// and never to pid <= 1, to our own process, to a process of an account that
// is not the user's or to a process that keeps the desktop session alive.
class LinuxWorkspace final : public Workspace {
public:
    using NameOf = std::function<std::optional<std::string>(const RunningApplication&)>;

    // `uids` are the accounts whose processes are the user's (the program's
    // own and the desktop's); no other account's process is signalled.
    // `scopes` must outlive the workspace; `nameOf` gives an application's
    // display name (its identifier when absent). Applications that appeared
    // are looked for every `refresh` (zero: only when refresh() is called);
    // an exit is told as soon as it happens.
    LinuxWorkspace(std::filesystem::path procRoot, std::filesystem::path cgroupRoot, std::vector<uid_t> uids,
                   ApplicationScopes& scopes, NameOf nameOf = {},
                   std::chrono::milliseconds refresh = std::chrono::seconds(10));
    ~LinuxWorkspace() override;

    std::vector<WorkspaceApplication> runningApplications() override;
    std::optional<WorkspaceApplication> application(std::int32_t pid) override;
    SignalResult terminate(const WorkspaceApplication& application) override;
    SignalResult forceTerminate(const WorkspaceApplication& application) override;
    SignalResult signalProcess(ProcessIdentity process, bool force) override;
    Subscription onApplicationEnded(std::function<void(const Ended&)> callback) override;
    // Looks for applications that appeared since, on the caller's thread, so
    // a caller with a timer of its own needs no waking thread for it.
    void refresh();

    // The identity of a live process, read from /proc.
    std::optional<ProcessIdentity> identify(std::int32_t pid) const;
    // Names (as /proc/<pid>/comm shows them) of the processes that keep the
    // desktop session alive.
    static bool isProtectedProcessName(std::string_view comm);

private:
    SignalResult signalAll(const WorkspaceApplication& application, bool force);
    std::vector<ProcessIdentity> ownProcesses(std::int32_t mainPID);
    std::optional<WorkspaceApplication> describe(const RunningApplication& app);
    void watch();
    // True when a process was added. Under trackMutex_.
    bool track(const std::vector<WorkspaceApplication>& apps);
    void stopWatching();
    void wakeWatcher();

    RootDir proc_;
    RootDir cgroups_;
    std::vector<uid_t> uids_;
    ApplicationScopes& scopes_;
    NameOf nameOf_;
    std::chrono::milliseconds refresh_;
    std::mutex scopesMutex_; // the scopes reader is not shared between threads

    Signal<Ended> ended_;
    std::mutex watchMutex_;
    std::thread watcher_;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    struct Tracked {
        std::string name;
        std::map<std::int32_t, int> pidfds; // pid -> pidfd
    };
    std::mutex trackMutex_;
    std::map<std::string, Tracked> tracked_; // by identifier
};

} // namespace vantorel
