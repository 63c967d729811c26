#pragma once

// Helpers for D-Bus adapter tests: a Qt application, an event pump and a
// private session bus per test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>

#include <functional>
#include <string>
#include <vector>

#include "desktop/platform/PrivateBus.h"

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
