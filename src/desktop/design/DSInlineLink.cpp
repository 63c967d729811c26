/*
 * Builds the link as a button using the inline-link style for its tone.
 */
#include "desktop/design/DSInlineLink.h"

namespace vantorel {

DSInlineLink::DSInlineLink(const QString& label, DSColor tone, QWidget* parent)
    : DSButton(label, DSButtonStyle::dsInlineLink(tone), parent) {}

} // namespace vantorel
