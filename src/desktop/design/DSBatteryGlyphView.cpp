/*
 * Draws the battery glyph by painting it into a transparent image in device pixels, then centring
 * that image in the widget. The constructor and setGlyph both fix the widget to the glyph's
 * rounded-up size, so the layout never stretches it. render takes all pixel geometry from
 * DSBatteryGlyph::pixels and paints the outline, the level fill and, when asked, a bolt cut out of
 * both. paintEvent renders afresh on every paint at the widget's current device pixel ratio.
 */
#include "desktop/design/DSBatteryGlyphView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "desktop/design/DSAccessible.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

namespace {
// Copies a core rect into Qt's type for the shell and fill geometry.
QRectF qt(const DSBatteryGlyph::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Joins the bolt's points in order with straight segments and closes back to the first, so the one
// path can be both stroked for the knock-out and filled.
QPainterPath boltPath(const std::array<DSBatteryGlyph::Point, 7>& points) {
    QPainterPath path(QPointF(points[0].x, points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
    path.closeSubpath();
    return path;
}
} // namespace

DSBatteryGlyphView::DSBatteryGlyphView(DSBatteryGlyph glyph, Colors colors, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colors_(std::move(colors)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Whole pixels, rounded up so the glyph is never cropped: a size of 15.5 gives a width of 16.
    setFixedSize(sizeHint());
    DSAccessible::setHidden(this);
}

void DSBatteryGlyphView::setGlyph(const DSBatteryGlyph& glyph, const Colors& colors) {
    glyph_ = glyph;
    colors_ = colors;
    setFixedSize(sizeHint());
    update();
}

QSize DSBatteryGlyphView::sizeHint() const {
    return {static_cast<int>(std::ceil(glyph_.size)), static_cast<int>(std::ceil(glyph_.height()))};
}

QImage DSBatteryGlyphView::render(const DSBatteryGlyph& glyph, const Colors& colors, double devicePixelRatio) {
    // Drawn in device pixels on the glyph's pixel grid, then marked with the ratio.
    const auto px = glyph.pixels(devicePixelRatio);
    QImage image(px.width, px.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Outline, fill and knock-out share this one image, so the knock-out
        // clears them and never what lies behind the glyph.
        p.setPen(QPen(colors.outline, px.outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the path, so taking half the width off the radius makes the stroke's
        // outer edge follow outlineRadius.
        p.drawPath(DSShape::continuousRect(qt(px.shell), px.outlineRadius - px.outlineWidth / 2));
        const QRectF fill = qt(px.fill);
        // An empty battery has no fill width, so nothing is filled.
        if (fill.width() > 0) p.fillPath(DSShape::continuousRect(fill, px.fillRadius), colors.fill);
        if (glyph.showsBolt) {
            // Stays off for the bolt's fill as well when sharpBolt asks for crisp edges.
            p.setRenderHint(QPainter::Antialiasing, !px.sharpBolt);
            const QPainterPath bolt = boltPath(px.bolt);
            // DestinationOut erases the image's alpha under the knock pen, cutting a gap around
            // the bolt; SourceOver is restored before the fill so the bolt paints normally into
            // that gap.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            QPen knock(Qt::black, px.knockoutWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            p.strokePath(bolt, knock);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillPath(bolt, colors.bolt.value_or(colors.outline));
        }
    }
    // A ratio that is not finite or not positive is marked as 1.
    image.setDevicePixelRatio(std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    return image;
}

void DSBatteryGlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    const QImage image = render(glyph_, colors_, ratio);
    // Image size over the ratio gives the logical size; the difference from the widget size is
    // split to centre it, e.g. 16 wide against 15 logical sits at x 0.5.
    const QSizeF logical(image.width() / ratio, image.height() / ratio);
    painter.drawImage(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), image);
}

} // namespace vantorel
