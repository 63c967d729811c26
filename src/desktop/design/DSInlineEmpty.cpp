/*
 * Shows an empty-state paragraph as a label in callout style and secondary colour.
 */
#include "desktop/design/DSInlineEmpty.h"

#include "core/design/DSText.h"

namespace vantorel {

DSInlineEmpty::DSInlineEmpty(const QString& text, QWidget* parent)
    : DSLabel(text, DSText::callout, DSColor::textSecondary, parent) {}

} // namespace vantorel
