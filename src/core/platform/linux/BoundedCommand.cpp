/*
 * Launches a program with posix_spawn, reads its standard output through a pipe until end of file,
 * the deadline or the output cap, then reaps it. run keeps its state in locals, so one command can
 * be run repeatedly. Each run gets a deadline of timeLimit from just after launch, shared by the
 * reading loop and the wait for exit.
 */
#include "core/platform/linux/BoundedCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantorel {

BoundedCommand::BoundedCommand(std::string program, std::vector<std::string> arguments,
                               std::chrono::milliseconds timeLimit, std::size_t outputCap)
    : program_(std::move(program)), arguments_(std::move(arguments)), timeLimit_(timeLimit), outputCap_(outputCap) {}

BoundedCommand::Result BoundedCommand::run() const {
    Result result;
    // posix_spawn would take a relative path against the current directory, so such programs are
    // refused before any pipe is made.
    if (program_.empty() || program_.front() != '/') {
        result.launchError = "program must be an absolute path";
        return result;
    }
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 below hands it the write end as
    // standard output without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.launchError = std::strerror(errno);
        return result;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const auto& a : arguments_) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Fixed, plain output whatever the user's environment says.
    static const char* const kEnv[] = {"PATH=/usr/bin:/bin", "LC_ALL=C", "SYSTEMD_COLORS=0", "SYSTEMD_PAGER=",
                                       "NO_COLOR=1", nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // SIGPIPE goes back to its default action and the mask is cleared in the child, so an ignored
    // or blocked signal here does not carry over through exec.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program_.c_str(), &actions, &attr, argv.data(), const_cast<char* const*>(kEnv));
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    // The parent's write end is already closed, so read sees end of file once the child closes its
    // output; posix_spawn returns the error number itself rather than setting errno.
    if (rc != 0) {
        ::close(fds[0]);
        result.launchError = std::strerror(rc);
        return result;
    }
    result.launched = true;

    const auto deadline = std::chrono::steady_clock::now() + timeLimit_;
    char buffer[16384];
    bool killChild = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            killChild = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Each wait lasts at most one second and never past the deadline; a poll that times out
        // loops back and recomputes the time left.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            killChild = true;
            break;
        }
        if (ready == 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            killChild = true;
            break;
        }
        if (n == 0) break;
        // With a 262144-byte cap and 250000 bytes held, room is 12144. A 16384-byte read then
        // keeps only those bytes, marks truncated and kills the child. A read exactly filling the
        // room is also marked truncated.
        const std::size_t room = outputCap_ - result.output.size();
        if (static_cast<std::size_t>(n) >= room) {
            result.output.append(buffer, room);
            result.truncated = true;
            killChild = true;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (killChild) ::kill(pid, SIGKILL);

    // A child that closed its output may still run: its exit is waited for
    // only until the same deadline, then it is killed.
    int status = 0;
    for (;;) {
        // A killed child is reaped with a blocking wait; otherwise its exit is polled every 2 ms
        // until the deadline.
        const pid_t done = ::waitpid(pid, &status, killChild ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            killChild = true;
            ::kill(pid, SIGKILL);
            continue;
        }
        ::usleep(2000);
    }
    // A child ended by a signal keeps exitStatus -1. After truncation, the code is still taken
    // when the child had exited on its own.
    if (!killChild && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    else if (killChild && result.truncated && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

} // namespace vantorel
