#pragma once

#include <functional>

#include "core/design/DSRgb.h"

namespace vantorel {

// Contrast between colours as the Web Content Accessibility Guidelines
// measure it, and the goals the design holds its colours to.
struct DSContrast {
    // Text that carries information.
    static constexpr double text = 4.5;
    // Text of 18 points or more.
    static constexpr double largeText = 3;
    static constexpr double largeTextSize = 18;
    // Marks that carry information: chart strokes and columns, bar fills,
    // swatches, focus rings.
    static constexpr double graphic = 3;

    // Relative luminance, 0 for black to 1 for white.
    static double luminance(DSRgb colour);
    // From 1 (no contrast) to 21 (black on white), either order.
    static double ratio(DSRgb a, DSRgb b);
    // `ink` at `opacity` laid over an opaque `background`.
    static DSRgb over(DSRgb ink, double opacity, DSRgb background);

    // The colour with its lightness (of hue, saturation and lightness) moved
    // down (`darker`) or up just far enough that `enough` holds, hue and
    // saturation kept; black or white when nothing between does.
    static DSRgb reaching(DSRgb colour, bool darker, const std::function<bool(DSRgb)>& enough);
};

} // namespace vantorel
