/*
 * Lays a picture of the previous page over the viewport and fades it out with the content motion,
 * then deletes it; clicks pass through to the new page beneath.
 */
#include "desktop/stats/PageCrossfade.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"

namespace vantorel {

PageCrossfade::PageCrossfade(QPixmap previous, QWidget* viewport) : QWidget(viewport), previous_(std::move(previous)) {
    setObjectName(QStringLiteral("page-crossfade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(viewport->rect());
}

PageCrossfade* PageCrossfade::start(QWidget* viewport, const QPixmap& previous) {
    // A fade still running gives way: its picture is already in `previous`.
    for (auto* running : viewport->findChildren<PageCrossfade*>(Qt::FindDirectChildrenOnly)) delete running;
    if (previous.isNull()) return nullptr;
    auto* fade = new PageCrossfade(previous, viewport);
    auto* motion = DSAnimation::make(DSMotion::content, fade);
    connect(motion, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& v) {
        // Opacity falls as the animation's value rises, and each step repaints the overlay.
        fade->opacity_ = 1 - v.toDouble();
        fade->update();
    });
    // The overlay deletes itself once the motion finishes.
    connect(motion, &QVariantAnimation::finished, fade, &QObject::deleteLater);
    // Raised so the old picture sits above the new page while it fades.
    fade->raise();
    fade->show();
    motion->start();
    return fade;
}

void PageCrossfade::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, previous_);
}

} // namespace vantorel
