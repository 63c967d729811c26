#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace vantorel::testing {

// The one widgets application a test program needs, made on first use.
inline void ensureApp() {
    static int argc = 1;
    static char name[] = "vantorel-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

} // namespace vantorel::testing
