/*
 * Replaces Qt's accessible interface for the application object with one whose children are its
 * top-level windows, read again on every call. The desktop window and closed popups are skipped.
 * install registers a factory that answers only for the QApplication instance.
 */
#include "desktop/shell/AccessibleApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace vantorel {

namespace {
QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Only the application instance gets this interface; returning null leaves every other object
    // to Qt's usual interfaces.
    if (className == QLatin1String("QApplication") && object == QCoreApplication::instance())
        return new AccessibleApplication;
    return nullptr;
}
} // namespace

void AccessibleApplication::install() { QAccessible::installFactory(factory); }

QObjectList AccessibleApplication::windows() {
    QObjectList list;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Desktop) continue;
        // A popup only while it is open: a closed menu is not a window.
        if (window->type() == Qt::Popup && !window->isVisible()) continue;
        // A window without an accessible root or root object is left out.
        if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object()) list.append(root->object());
    }
    return list;
}

int AccessibleApplication::childCount() const { return static_cast<int>(windows().size()); }

QAccessibleInterface* AccessibleApplication::child(int index) const {
    const QObjectList list = windows();
    // An index outside the current list gives null.
    if (index < 0 || index >= list.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int AccessibleApplication::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object()) return -1;
    // indexOf gives -1 for an object that is not one of the current windows.
    return static_cast<int>(windows().indexOf(child->object()));
}

} // namespace vantorel
