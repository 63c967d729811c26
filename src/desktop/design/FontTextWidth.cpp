/*
 * Measures text widths in the footnote style's font, built once at construction, using that
 * style's tabular-figures setting.
 */
#include "desktop/design/FontTextWidth.h"

#include <QString>

#include "core/design/DSText.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

FontTextWidth::FontTextWidth() : font_(DSTypography::font(DSText::footnote)) {}

double FontTextWidth::width(const std::string& text) const {
    return DSTypography::advance(font_, QString::fromStdString(text), DSText::footnote.isTabular);
}

} // namespace vantorel
