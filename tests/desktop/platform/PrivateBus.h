#pragma once

// A private session bus for one test, with no application object of its own,
// so that widget tests can use it too.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QString>

#include <string>
#include <vector>

extern char** environ;

namespace vantorel::testing {

// A private bus for one test: dbus-run-session, started here, keeps it alive
// while its child (cat) waits on our pipe; closing the pipe ends the bus.
class PrivateBus {
public:
    PrivateBus() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        const char* script = "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null";
        std::vector<const char*> argv = {"dbus-run-session", "--", "sh", "-c", script, nullptr};
        const int rc = posix_spawnp(&pid_, "dbus-run-session", &actions, &attr, const_cast<char**>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            pid_ = -1;
            close(out[0]);
            return;
        }
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        close(out[0]);
        address_ = QString::fromStdString(line);
    }
    ~PrivateBus() { shutDown(); }

    bool ok() const { return pid_ > 0 && !address_.isEmpty(); }
    QString address() const { return address_; }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

    // The bus goes away under its clients.
    void shutDown() {
        if (stdin_ >= 0) {
            close(stdin_);
            stdin_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20'000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(-pid_, SIGTERM);
                waitpid(pid_, &status, 0);
            }
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    QString address_;
};

} // namespace vantorel::testing
