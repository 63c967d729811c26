#pragma once

#include <QString>

class QWidget;

namespace vantorel {

// Gives a drawn component an accessible value (read by screen readers as
// the widget's Value text) next to its accessible name.
struct DSAccessible {
    static void setValue(QWidget* widget, const QString& value);
    static QString value(const QWidget* widget);
    // Leaves a purely graphic component out of what assistive tools read;
    // the words around it carry its meaning.
    static void setHidden(QWidget* widget);
    static bool isHidden(const QWidget* widget);
    // What a composite reads as: the accessible names of the shown parts
    // under `root` in order, each part read once (a named part's own parts
    // are not read again), joined by commas.
    static QString spokenText(const QWidget* root);
};

} // namespace vantorel
