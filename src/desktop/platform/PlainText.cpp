#include "desktop/platform/PlainText.h"

#include <QTextDocument>

namespace vantorel {

QString PlainText::toolTip(const QString& text) {
    // A tooltip is rich text exactly when Qt::mightBeRichText says so.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString PlainText::markup(const QString& text) { return text.toHtmlEscaped(); }

} // namespace vantorel
