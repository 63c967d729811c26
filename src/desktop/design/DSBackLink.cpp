/*
 * Shows the title after a back angle mark; assistive tools hear the title alone.
 */
#include "desktop/design/DSBackLink.h"

namespace vantorel {

DSBackLink::DSBackLink(const QString& title, QWidget* parent)
    : DSInlineLink(QStringLiteral("\u2039 ") + title, DSColor::accent, parent) {
    setAccessibleName(title);
}

} // namespace vantorel
