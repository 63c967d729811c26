#include "desktop/design/DSInfoDot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/design/DSColor.h"
#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSHintLayerView.h"

namespace vantorel {

DSInfoDot::DSInfoDot(const QString& text, std::function<void()> onTap, bool isPinned, QWidget* parent)
    : QWidget(parent),
      text_(text),
      onTap_(std::move(onTap)),
      pinned_(isPinned),
      motion_(DSAnimation::make(DSMotion::micro, this)) {
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double target = hovered_ ? 1 : 0;
        mix_ = mixFrom_ + (target - mixFrom_) * v.toDouble();
        update();
    });
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

DSInfoDot::~DSInfoDot() {
    if (auto* layer = DSHintLayerView::of(this)) layer->withdraw(this);
}

QSize DSInfoDot::sizeHint() const {
    DSGlyph probe(QStringLiteral("info.circle"), DSGlyph::Size::small, DSColor::textTertiary);
    return probe.sizeHint();
}

void DSInfoDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    DSGlyph::paint(p, box, QStringLiteral("info.circle"), DSGlyph::Size::small, glyphColor());
}

QColor DSInfoDot::glyphColor() const {
    const QColor rest = DSColorResolver::color(DSColor::textTertiary, palette());
    const QColor hover = DSColorResolver::color(DSColor::textSecondary, palette());
    const auto mix = [this](float a, float b) { return a + (b - a) * static_cast<float>(mix_); };
    return QColor::fromRgbF(mix(rest.redF(), hover.redF()), mix(rest.greenF(), hover.greenF()),
                            mix(rest.blueF(), hover.blueF()), mix(rest.alphaF(), hover.alphaF()));
}

void DSInfoDot::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void DSInfoDot::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void DSInfoDot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QWidget::mouseReleaseEvent(event);
}

void DSInfoDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    republish();
}

void DSInfoDot::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    motion_->stop();
    mixFrom_ = mix_;
    motion_->start();
    update();
    republish();
}

void DSInfoDot::republish() {
    auto* layer = DSHintLayerView::of(this);
    if (!layer) return;
    if (publishes()) layer->publish(this);
    else layer->withdraw(this);
}

} // namespace vantorel
