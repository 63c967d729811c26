#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QFont>

namespace vantorel::testing {

// The one widgets application a test program needs, made on first use. Its
// interface font is the size the type scale is designed at (13 pixels), so
// measures are the designed ones; tests of the desktop's text size set
// their own.
inline void ensureApp() {
    static int argc = 1;
    static char name[] = "vantorel-test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    new QApplication(argc, argv);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    QApplication::setFont(font);
}

} // namespace vantorel::testing
