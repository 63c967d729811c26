#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>

#include "core/design/DSColor.h"

namespace vantorel {

// Turns a colour role into a colour for the appearance a palette shows: dark
// when its window colour is dark. The accent is the palette's highlight, its
// lightness moved as far as it takes to read as text on every surface of
// that window (4.5:1).
struct DSColorResolver {
    static bool isDark(const QPalette& palette);
    static QColor color(DSColor role, const QPalette& palette);
    // Against the appearance's own window colour.
    static QColor color(DSColor role, bool dark, const QColor& accent);
    // The window colour of the appearance's own palette.
    static QColor referenceWindow(bool dark);
    // The tinted background behind a coloured label or badge.
    static QColor tint(QColor color);
    // A fill under a white label: darkened until the label reaches 4.5:1.
    static QColor fillUnderWhite(const QColor& fill);
    // The fill of a chart column: the colour at the top edge of `column`, at
    // 0.62 of its own opacity at the bottom edge.
    static QLinearGradient columnFill(const QColor& color, const QRectF& column);
    // A colour at `factor` times its own opacity.
    static QColor faded(QColor color, double factor);
};

} // namespace vantorel
