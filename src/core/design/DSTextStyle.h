#pragma once

#include "core/design/DSFontWeight.h"

namespace vantorel {

// One text style of the type scale. Sizes and the line box are in points
// (device-independent pixels); every line of text in the style takes exactly
// `lineHeight`, or the font's own height when that is larger.
struct DSTextStyle {
    double size = 13;
    DSFontWeight weight = DSFontWeight::regular;
    double tracking = 0;
    double lineHeight = 16;
    bool isTabular = false;

    constexpr DSTextStyle withWeight(DSFontWeight w) const {
        DSTextStyle copy = *this;
        copy.weight = w;
        return copy;
    }
    // The padding above and below a line: half of what the line box adds to
    // the font's own height, never negative.
    static double lineSpacing(double lineHeight, double naturalLineHeight) {
        return lineHeight > naturalLineHeight ? lineHeight - naturalLineHeight : 0;
    }

    constexpr bool operator==(const DSTextStyle&) const = default;
};

} // namespace vantorel
