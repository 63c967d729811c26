#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

#include "support/QtTestApp.h"

namespace shelltest {

using vantorel::testing::ensureApp;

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
