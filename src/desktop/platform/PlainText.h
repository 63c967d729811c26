#pragma once

#include <QString>

namespace vantorel {

// Text from outside (application, process and device names, paths) shown
// as it stands, never read as markup. Labels are drawn as plain text; these
// are for the places where Qt or a notification server would read markup.
struct PlainText {
    // A tooltip that shows `text` literally: unchanged when Qt takes it for
    // plain text anyway, otherwise escaped in a paragraph that keeps its spaces.
    static QString toolTip(const QString& text);
    // `text` for a body that is read as markup: &, <, > and " escaped.
    static QString markup(const QString& text);
};

} // namespace vantorel
