/*
 * Stores a list-join value as an int dynamic property on a container; any widget reads it by
 * walking up through its parents, and the nearest set value wins, or none when no ancestor has
 * one.
 */
#include "desktop/design/DSListJoinEnvironment.h"

#include <QVariant>
#include <QWidget>

namespace vantorel {

namespace {
const char* const kProperty = "dsListJoin";
}

void DSListJoinEnvironment::set(QWidget* container, DSListJoin join) {
    if (!container) return;
    const QVariant value(static_cast<int>(join));
    // Setting the same value again repaints nothing.
    if (container->property(kProperty) == value) return;
    container->setProperty(kProperty, value);
    // Lists read it when they paint.
    container->update();
    // findChildren searches recursively, so every descendant repaints.
    for (auto* child : container->findChildren<QWidget*>()) child->update();
}

DSListJoin DSListJoinEnvironment::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        if (value.isValid()) return static_cast<DSListJoin>(value.toInt());
    }
    return DSListJoin::none;
}

} // namespace vantorel
