/*
 * Draws the keyboard focus ring: the rectangle overload insets and rounds a shape, the palette
 * overload picks the accent, and the ink overload strokes the path. Every call ends in the ink
 * overload, which saves and restores the painter.
 */
#include "desktop/design/DSFocusRing.h"

#include <QPainter>

#include <algorithm>

#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

void DSFocusRing::paint(QPainter& painter, const QRectF& rect, double radius, const QPalette& palette) {
    // Insetting by half the pen keeps the whole stroke inside the rectangle: with width 2 and
    // radius 6 the path shrinks 1 point per side with radius 5; the radius is never negative.
    const double half = width / 2;
    paint(painter, DSShape::continuousRect(rect.adjusted(half, half, -half, -half), std::max(radius - half, 0.0)),
          palette);
}

void DSFocusRing::paint(QPainter& painter, const QPainterPath& shape, const QPalette& palette) {
    paint(painter, shape, DSColorResolver::color(DSColor::accent, palette));
}

void DSFocusRing::paint(QPainter& painter, const QPainterPath& shape, const QColor& ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Full opacity and no brush, whatever the caller set; save and restore hand the painter back
    // unchanged.
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, width));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace vantorel
