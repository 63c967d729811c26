#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace shelltest {

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "test_desktop_shell";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Runs the event loop until `done` or the time is up.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 2000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace shelltest
