/*
 * Fades a snapshot out over a host widget: start() sizes and places the overlay and starts the
 * animation, valueChanged turns each animation value into the opacity paintEvent uses, and
 * finished deletes the overlay.
 */
#include "desktop/popover/ScreenFade.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

#include "desktop/design/DSAnimation.h"

namespace vantorel {

ScreenFade::ScreenFade(QWidget* host, QPixmap before, const DSMotion& motion)
    : QWidget(host), before_(std::move(before)), motion_(DSAnimation::make(motion, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An animation value of 0 paints fully opaque and 1 paints nothing; for example 0.25 paints at
    // 0.75.
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // A spring may pass its end; the picture never comes back.
        opacity_ = std::clamp(1 - v.toDouble(), 0.0, 1.0);
        update();
    });
    connect(motion_, &QVariantAnimation::finished, this, &QObject::deleteLater);
}

ScreenFade* ScreenFade::start(QWidget* host, QPoint at, QPixmap before, const DSMotion& motion) {
    // The device-independent size makes a high-DPI snapshot cover the same logical area it was
    // taken from.
    const QSize size = before.deviceIndependentSize().toSize();
    auto* fade = new ScreenFade(host, std::move(before), motion);
    fade->setGeometry(QRect(at, size));
    fade->show();
    fade->raise();
    fade->motion_->start();
    return fade;
}

void ScreenFade::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, before_);
}

} // namespace vantorel
