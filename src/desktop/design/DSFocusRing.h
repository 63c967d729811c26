#pragma once

#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace vantorel {

// The one keyboard-focus mark of every focusable component: a 2-point ring
// in the accent (which reads at 4.5:1 on every surface), drawn just inside
// the shape it follows so no neighbour covers it.
struct DSFocusRing {
    static constexpr double width = 2;

    // Around a rounded rectangle of the given corner radius.
    static void paint(QPainter& painter, const QRectF& rect, double radius, const QPalette& palette);
    // Along any closed shape.
    static void paint(QPainter& painter, const QPainterPath& shape, const QPalette& palette);
    // In another ink, where the accent would not stand out (on an accent
    // fill: in its white label's colour).
    static void paint(QPainter& painter, const QPainterPath& shape, const QColor& ink);
};

} // namespace vantorel
