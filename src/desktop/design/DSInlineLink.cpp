#include "desktop/design/DSInlineLink.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {
DSTextStyle linkStyle() { return DSText::subheadline.withWeight(DSFontWeight::semibold); }
} // namespace

DSInlineLink::DSInlineLink(const QString& label, DSColor tone, QWidget* parent)
    : QAbstractButton(parent), tone_(tone), animation_(DSAnimation::make(DSMotion::micro, this)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = from_ + (to_ - from_) * v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(pressedOpacity); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(1); });
}

void DSInlineLink::animateTo(double opacity) {
    animation_->stop();
    from_ = opacity_;
    to_ = opacity;
    animation_->start();
}

QSize DSInlineLink::sizeHint() const {
    const auto style = linkStyle();
    const double width = QFontMetricsF(DSTypography::font(style)).horizontalAdvance(text());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(DSTypography::lineBox(style))));
}

void DSInlineLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(opacity_);
    const auto style = linkStyle();
    const QColor colour = DSColorResolver::color(tone_, palette());
    painter.setPen(colour);
    DSTypography::drawLine(painter, QPointF(0, DSTypography::baselineOffset(style)), DSTypography::font(style), text(),
                           false);
    if (hasFocus()) {
        // Keyboard focus: a hairline under the label.
        painter.setOpacity(1);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), DSColorResolver::faded(colour, 0.6));
    }
}

} // namespace vantorel
