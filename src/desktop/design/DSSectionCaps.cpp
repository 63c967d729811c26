/*
 * Sets up the section caption as a label in the section-caps style and secondary tone, upper-cased
 * and held to one line.
 */
#include "desktop/design/DSSectionCaps.h"

#include "core/design/DSText.h"

namespace vantorel {

DSSectionCaps::DSSectionCaps(const QString& title, QWidget* parent)
    : DSLabel(title, DSText::sectionCaps, DSColor::textSecondary, parent) {
    setUpperCase(true);
    setMaximumLines(1);
}

} // namespace vantorel
