/*
 * Maps each symbol size to its point size and weight: small is 10 points semibold, control is 12
 * medium and hero is 26 regular, so smaller symbols are drawn heavier.
 */
#pragma once

#include "core/design/DSFontWeight.h"

namespace vantorel {

// The three sizes a symbol is drawn at.
enum class DSGlyphSize { small, control, hero };

struct DSGlyphSizes {
    static constexpr double points(DSGlyphSize s) {
        return s == DSGlyphSize::small ? 10 : s == DSGlyphSize::control ? 12 : 26;
    }
    static constexpr DSFontWeight weight(DSGlyphSize s) {
        return s == DSGlyphSize::small     ? DSFontWeight::semibold
               : s == DSGlyphSize::control ? DSFontWeight::medium
                                           : DSFontWeight::regular;
    }
};

} // namespace vantorel
