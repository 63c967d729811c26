#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vantorel {

// Rounded shapes with continuous corners: the curve starts further along
// each edge than a circular arc would and bends in gradually, so edge and
// corner meet without a kink. A radius of half the short side or more gives
// a capsule.
struct DSShape {
    static QPainterPath continuousRect(const QRectF& rect, double radius);
    static QPainterPath capsule(const QRectF& rect);
    // Rounded at the top only, the bottom edge square: a column on its axis.
    static QPainterPath topRounded(const QRectF& rect, double radius);
    // One radius per corner, clockwise from the top-left; 0 squares a corner.
    static QPainterPath continuousRect(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                                       double bottomLeft);
};

} // namespace vantorel
