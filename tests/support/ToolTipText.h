#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

#include <string>

namespace vantorel::testing {

// What a widget's tooltip shows a reader: the tooltip is opened by a help
// event, as hovering does, and the text its label renders is read back
// through the label's own selection, so markup counts as what it draws.
// "(no tooltip)" when none opens.
inline std::string renderedToolTip(QWidget* widget) {
    QToolTip::hideText();
    const QPoint at = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(top);
        if (!label || label->objectName() != QLatin1String("qtooltip_label") || !label->isVisible()) continue;
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A selection past the end of what is drawn is refused; markup draws
        // fewer characters than its source has, so the longest one that
        // takes is all of it.
        QString shown;
        for (auto length = label->text().size(); length > 0 && shown.isEmpty(); --length) {
            label->setSelection(0, static_cast<int>(length));
            shown = label->selectedText();
        }
        QToolTip::hideText();
        shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        shown.replace(QChar::Nbsp, QLatin1Char(' '));
        return shown.toStdString();
    }
    return "(no tooltip)";
}

} // namespace vantorel::testing
