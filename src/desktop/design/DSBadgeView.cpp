/*
 * Measures and paints a capsule badge: the upper-cased title in the caption style, an optional
 * dot, and colours taken from the badge's tone. The static size and paint serve both this widget
 * and lists that paint their own rows, so a badge has the same size and look in either place.
 */
#include "desktop/design/DSBadgeView.h"

#include <QPainter>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {
// Horizontal padding inside the capsule on each side.
constexpr double kPadX = 6;
constexpr double kPadY = 2;
// The dot's diameter, and the gap between the dot and the title.
constexpr double kDot = 5;
constexpr double kDotGap = 5;
} // namespace

DSBadgeView::DSBadgeView(DSBadge badge, QWidget* parent) : QWidget(parent), badge_(std::move(badge)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(badge_.title));
}

namespace {
// Measuring and drawing both use the upper-cased title, so the width fits the text drawn.
QString titleOf(const DSBadge& badge) { return QString::fromStdString(badge.title).toUpper(); }
} // namespace

QString DSBadgeView::shownTitle() const { return titleOf(badge_); }

QSizeF DSBadgeView::size(const DSBadge& badge) {
    const QFont font = DSTypography::font(DSText::caption);
    // With a title advance of 40, the width is 52; a dot adds 10 more, for 62.
    double w = DSTypography::advance(font, titleOf(badge), false) + 2 * kPadX;
    if (badge.showsDot) w += kDot + kDotGap;
    return {w, DSTypography::lineBox(DSText::caption) + 2 * kPadY};
}

QSize DSBadgeView::sizeHint() const {
    const QSizeF s = size(badge_);
    // Rounds up so a fractional width never clips the last glyph.
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

void DSBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QPointF(0, 0), badge_, palette());
}

void DSBadgeView::paint(QPainter& p, QPointF origin, const DSBadge& badge, const QPalette& palette) {
    // save() and restore() leave the caller's painter as it was, since lists paint many badges
    // with one painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    const auto colors = DSBadge::colors(badge.tone);
    QColor background = DSColorResolver::color(colors.background, palette);
    // For tinted tones, the background is derived from the resolved colour.
    if (colors.tinted) background = DSColorResolver::tint(background);
    const QColor foreground = DSColorResolver::color(colors.foreground, palette);
    const QSizeF s = size(badge);
    p.fillPath(DSShape::capsule(QRectF(QPointF(0, 0), s)), background);
    double x = kPadX;
    const double line = DSTypography::lineBox(DSText::caption);
    if (badge.showsDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(foreground);
        // The dot is centred vertically on the caption's line box.
        p.drawEllipse(QRectF(x, kPadY + (line - kDot) / 2, kDot, kDot));
        x += kDot + kDotGap;
    }
    p.setPen(foreground);
    // The baseline sits kPadY plus the style's baseline offset from the top.
    DSTypography::drawLine(p, QPointF(x, kPadY + DSTypography::baselineOffset(DSText::caption)),
                           DSTypography::font(DSText::caption), titleOf(badge), false);
    p.restore();
}

} // namespace vantorel
