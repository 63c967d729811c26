#include "desktop/design/DSProgressCapsuleView.h"

#include <QPainter>

#include <cmath>

#include "desktop/design/DSAccessible.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

DSProgressCapsuleView::DSProgressCapsuleView(DSProgressCapsule capsule, QWidget* parent)
    : QWidget(parent), capsule_(capsule) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(capsule_.height)));
    DSAccessible::setValue(this, QString::fromStdString(capsule_.accessibilityValue()));
}

void DSProgressCapsuleView::setCapsule(const DSProgressCapsule& capsule) {
    if (capsule == capsule_) return;
    capsule_ = capsule;
    setFixedHeight(static_cast<int>(std::ceil(capsule_.height)));
    DSAccessible::setValue(this, QString::fromStdString(capsule_.accessibilityValue()));
    update();
}

QSize DSProgressCapsuleView::sizeHint() const { return QSize(100, static_cast<int>(std::ceil(capsule_.height))); }

void DSProgressCapsuleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = capsule_.height;
    const QRectF track(0, 0, width(), h);
    painter.fillPath(DSShape::capsule(track), DSColorResolver::color(DSColor::fillTrack, palette()));
    const double w = width() * capsule_.clamped();
    if (w > 0)
        painter.fillPath(DSShape::capsule(QRectF(0, 0, w, h)),
                         DSColorResolver::color(DSProgressCapsule::color(capsule_.tone), palette()));
}

} // namespace vantorel
