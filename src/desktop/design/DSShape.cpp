/*
 * Builds rounded-rectangle paths from straight edges joined by cubic corners. The single-radius
 * form clamps the radius to half the short side, gives a plain rectangle at zero and Qt's circular
 * rounded rect at the capsule limit, and draws its own corners in between. The four-radius form
 * defers to it when all radii match; capsule and topRounded are built on the single-radius form.
 */
#include "desktop/design/DSShape.h"

#include <algorithm>

namespace vantorel {

QPainterPath DSShape::continuousRect(const QRectF& rect, double radius) {
    QPainterPath path;
    // An empty rect gives an empty path, so nothing is filled.
    if (rect.isEmpty()) return path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    radius = std::clamp(radius, 0.0, half);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // The small tolerance sends radii equal to half after rounding to the capsule branch, so
    // capsule ends are exact semicircles.
    if (radius >= half - 1e-9) {
        path.addRoundedRect(rect, half, half);
        return path;
    }
    // The corner takes 1.28 × radius of each edge (less where the side is too
    // short) and its control points sit close to the corner.
    const double extent = std::min(radius * 1.28, half);
    const double pull = extent * 0.36;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // The path starts just past the top-left corner and runs clockwise, closing with the top-left
    // curve back to its start.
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

QPainterPath DSShape::continuousRect(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                                    double bottomLeft) {
    // Exact equality: only identical radii take the single-radius shortcut.
    if (topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft)
        return continuousRect(rect, topLeft);
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    // The same corner curve as above, each corner with its own extent.
    const auto extent = [half](double r) { return std::clamp(r, 0.0, half) > 0 ? std::min(r * 1.28, half) : 0.0; };
    const double tl = extent(topLeft), tr = extent(topRight), br = extent(bottomRight), bl = extent(bottomLeft);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + tl, t);
    path.lineTo(r - tr, t);
    // Each curve is skipped when its extent is 0, so the two edges meet at a sharp corner.
    if (tr > 0) path.cubicTo(r - tr * 0.36, t, r, t + tr * 0.36, r, t + tr);
    path.lineTo(r, b - br);
    if (br > 0) path.cubicTo(r, b - br * 0.36, r - br * 0.36, b, r - br, b);
    path.lineTo(l + bl, b);
    if (bl > 0) path.cubicTo(l + bl * 0.36, b, l, b - bl * 0.36, l, b - bl);
    path.lineTo(l, t + tl);
    if (tl > 0) path.cubicTo(l, t + tl * 0.36, l + tl * 0.36, t, l + tl, t);
    path.closeSubpath();
    return path;
}

QPainterPath DSShape::capsule(const QRectF& rect) {
    // A radius of half the short side sends the single-radius form to its capsule branch.
    return continuousRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QPainterPath DSShape::topRounded(const QRectF& rect, double radius) {
    QPainterPath square;
    square.addRect(rect);
    // The rect is stretched down by radius so its bottom corners fall below the original, and the
    // intersection cuts them off. Example: 20×100 with radius 6 rounds a 20×106 shape and drops
    // its last 6.
    return continuousRect(rect.adjusted(0, 0, 0, radius), radius).intersected(square);
}

} // namespace vantorel
