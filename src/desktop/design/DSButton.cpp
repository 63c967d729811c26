/*
 * A push button that paints its own capsule, label and focus ring from a DSButtonStyle. Pressing
 * and releasing restart one animation that moves opacity_ towards the style's pressed or unpressed
 * opacity, and paintEvent applies that opacity to everything it draws. The size hint feeds the
 * label's measured advance and the text style's line box into the style's width and height; when
 * the button is narrower, the label is elided to the room inside the horizontal padding.
 */
#include "desktop/design/DSButton.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "core/design/DSLayout.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

DSButton::DSButton(const QString& label, DSButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style), animation_(DSAnimation::make(DSMotion::micro, this)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Only a full-width style may grow horizontally; height is always fixed.
    setSizePolicy(style_.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The animation's value is used as a fraction between from_ and to_: from 1 to 0.5 at 0.4
    // gives 0.8.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = from_ + (to_ - from_) * v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(style_.opacity(true)); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(style_.opacity(false)); });
}

// Starting from the opacity drawn now, not from the last target, lets a release during the press
// animation turn back without a jump.
void DSButton::animateTo(double opacity) {
    animation_->stop();
    from_ = opacity_;
    to_ = opacity;
    animation_->start();
}

QSize DSButton::sizeHint() const {
    const QFont font = DSTypography::font(style_.text);
    const double label = DSTypography::advance(font, text(), style_.text.isTabular);
    const double width = style_.width(label, 0);
    const double height = style_.height(DSTypography::lineBox(style_.text));
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize DSButton::minimumSizeHint() const {
    // Fixed-width buttons never shrink below their natural size.
    if (!style_.fillsWidth) return sizeHint();
    // A full-width button shrinks with its container; its label is cut.
    return QSize(static_cast<int>(std::ceil(2 * style_.horizontalPadding)), sizeHint().height());
}

QString DSButton::shownText() const {
    // The room is clamped at zero so a very narrow button elides its label away instead of passing
    // a negative width.
    const double room = width() - 2 * style_.horizontalPadding;
    return DSTypography::elided(DSTypography::font(style_.text), text(), style_.text.isTabular, std::max(room, 0.0));
}

QRectF DSButton::capsuleRect() const {
    // A link has no capsule; the empty rect also selects the link's focus ring and leaves the
    // label at the left edge.
    if (style_.background == DSButtonStyle::Background::none) return {};
    // A fixed button wider than its hint keeps the capsule at the hint width, centred in the
    // widget.
    const double w = style_.fillsWidth ? width() : std::min<double>(width(), sizeHint().width());
    return QRectF((width() - w) / 2, 0, w, style_.height(DSTypography::lineBox(style_.text)));
}

void DSButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Disabled on its own, it dims; inside a disabled row the row dims it.
    const bool dimmed = testAttribute(Qt::WA_ForceDisabled);
    painter.setOpacity(opacity_ * (dimmed ? DSLayout::disabledOpacity : 1.0));
    const QPalette& p = palette();
    const QRectF capsule = capsuleRect();
    if (!capsule.isEmpty()) {
        // A tint background uses the tinted variant; a filled capsule under the default white
        // label uses the variant made for white text.
        QColor fill = DSColorResolver::color(style_.backgroundColor, p);
        if (style_.background == DSButtonStyle::Background::tint) fill = DSColorResolver::tint(fill);
        else if (!style_.textColor) fill = DSColorResolver::fillUnderWhite(fill);
        painter.fillPath(DSShape::capsule(capsule), fill);
    }
    const QColor ink = style_.textColor ? DSColorResolver::color(*style_.textColor, p) : QColor(Qt::white);
    const QFont font = DSTypography::font(style_.text);
    const QString label = shownText();
    const double labelWidth = DSTypography::advance(font, label, style_.text.isTabular);
    // A capsule's label is centred over the whole widget width, so it stays centred under the
    // capsule.
    const double x = style_.background == DSButtonStyle::Background::none ? 0 : (width() - labelWidth) / 2;
    // The baseline sits the top padding plus the text style's baseline offset below the top.
    const double y = style_.verticalPadding + DSTypography::baselineOffset(style_.text);
    painter.setPen(ink);
    DSTypography::drawLine(painter, QPointF(x, y), font, label, style_.text.isTabular);
    if (hasFocus()) {
        // Around a link's line box; inside a capsule along its edge, in the
        // white of its label where the capsule is the accent itself.
        if (capsule.isEmpty()) DSFocusRing::paint(painter, QRectF(rect()), 3, p);
        else if (style_.textColor) DSFocusRing::paint(painter, DSShape::capsule(capsule.adjusted(1, 1, -1, -1)), p);
        else DSFocusRing::paint(painter, DSShape::capsule(capsule.adjusted(2, 2, -2, -2)), ink);
    }
}

} // namespace vantorel
