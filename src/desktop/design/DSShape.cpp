#include "desktop/design/DSShape.h"

#include <algorithm>

namespace vantorel {

QPainterPath DSShape::continuousRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    radius = std::clamp(radius, 0.0, half);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    if (radius >= half - 1e-9) {
        path.addRoundedRect(rect, half, half);
        return path;
    }
    // The corner takes 1.28 × radius of each edge (less where the side is too
    // short) and its control points sit close to the corner.
    const double extent = std::min(radius * 1.28, half);
    const double pull = extent * 0.36;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + extent, t);
    path.lineTo(r - extent, t);
    path.cubicTo(r - pull, t, r, t + pull, r, t + extent);
    path.lineTo(r, b - extent);
    path.cubicTo(r, b - pull, r - pull, b, r - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + pull, b, l, b - pull, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + pull, l + pull, t, l + extent, t);
    path.closeSubpath();
    return path;
}

QPainterPath DSShape::capsule(const QRectF& rect) {
    return continuousRect(rect, std::min(rect.width(), rect.height()) / 2);
}

} // namespace vantorel
