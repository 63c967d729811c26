#pragma once

// Helpers for D-Bus adapter tests: a Qt application, an event pump and a
// private session bus per test.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>

#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace vantorel::testing {

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "test_desktop_platform";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

inline bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
    }
    return done();
}

inline void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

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

// logind's Manager as far as sleep goes: Inhibit hands out the write end of a
// pipe; the read end tells when every copy of it has been closed.
// A test on its own private bus; each connection it makes gets a name no
// other test in the process uses, and is closed when the test ends.
class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        if (!bus_.ok()) GTEST_SKIP() << "dbus-run-session is not available";
        static int n = 0;
        suffix_ = QString::number(++n);
    }
    void TearDown() override {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
    }
    QDBusConnection connect(const QString& role) {
        names_.push_back(role + suffix_);
        return bus_.connect(names_.back());
    }
    QString busAddress() const { return bus_.address(); }
    PrivateBus bus_;
    QString suffix_;
    std::vector<QString> names_;
};

} // namespace vantorel::testing
