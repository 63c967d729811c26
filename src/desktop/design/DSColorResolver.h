#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>

#include "core/design/DSColor.h"

namespace vantorel {

// Turns a colour role into a colour for the appearance a palette shows: dark
// when its window colour is dark. The accent is the palette's highlight.
struct DSColorResolver {
    static bool isDark(const QPalette& palette);
    static QColor color(DSColor role, const QPalette& palette);
    static QColor color(DSColor role, bool dark, const QColor& accent);
    // The tinted background behind a coloured label or badge.
    static QColor tint(QColor color);
    // The fill of a chart column: the colour at the top edge of `column`, at
    // 0.62 of its own opacity at the bottom edge.
    static QLinearGradient columnFill(const QColor& color, const QRectF& column);
    // A colour at `factor` times its own opacity.
    static QColor faded(QColor color, double factor);
};

} // namespace vantorel
