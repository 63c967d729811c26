#include "desktop/design/DSInfoDot.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/design/DSColor.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSHintLayerView.h"

namespace vantorel {

DSInfoDot::DSInfoDot(const QString& text, std::function<void()> onTap, bool isPinned, QWidget* parent)
    : QWidget(parent), text_(text), onTap_(std::move(onTap)), pinned_(isPinned) {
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
    DSGlyph::paint(p, box, QStringLiteral("info.circle"), DSGlyph::Size::small,
                   DSColorResolver::color(hovered_ ? DSColor::textSecondary : DSColor::textTertiary, palette()));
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
