/*
 * Accepts only an absolute path to an executable regular file. It builds an argv of that path
 * followed by the arguments and starts it with posix_spawn and the inherited environment. A
 * detached thread waits on the child, so it does not stay behind as a zombie.
 */
#include "core/platform/linux/SpawnLinkLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "core/support/Log.h"
#include "core/support/ProgramThread.h"

extern char** environ;

namespace vantorel {

bool SpawnLinkLauncher::isInstalled(const std::string& program) const {
    // Relative names are refused before anything runs, and posix_spawn is given the path as it
    // stands.
    if (program.empty() || program.front() != '/') return false;
    struct stat st{};
    return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(program.c_str(), X_OK) == 0;
}

bool SpawnLinkLauncher::launch(const std::string& program, const std::vector<std::string>& arguments) {
    if (!isInstalled(program)) return false;
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must outlive the posix_spawn call below.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    for (int fd : {0, 1, 2}) ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // Its own session: closing or signalling us leaves the opened page alone.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        logger("SystemLinks")->warn("cannot start {}: error {}", program, error);
        return false;
    }
    // The thread captures only the pid, so launch returns at once without waiting for the program
    // to end.
    ProgramThread::start([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace vantorel
