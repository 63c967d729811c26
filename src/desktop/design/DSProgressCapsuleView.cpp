/*
 * Paints a progress capsule and presents it to accessibility as a progress bar. A factory,
 * installed once per process when the first view is built, returns a `CapsuleAccessible` for this
 * class name; that object reads the view's capsule for its value and value text. `setCapsule`
 * refits the height and repaints. It sends a value-change event only when the whole percent
 * differs.
 */
#include "desktop/design/DSProgressCapsuleView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>
#include <mutex>

#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

namespace {

// Truncates rather than rounds: a clamped fraction of 0.456 gives 45.
int percent(const DSProgressCapsule& capsule) { return static_cast<int>(capsule.clamped() * 100); }

class CapsuleAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CapsuleAccessible(DSProgressCapsuleView* view) : QAccessibleWidget(view, QAccessible::ProgressBar) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::fromStdString(capsule().accessibilityValue());
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return percent(capsule()); }
    // The value is read-only to assistive tools; requests to set it are ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const DSProgressCapsule& capsule() const { return static_cast<DSProgressCapsuleView*>(widget())->capsule(); }
};

QAccessibleInterface* capsuleFactory(const QString& className, QObject* object) {
    // Matches on the qualified class name. Any other object gets `nullptr`, so Qt goes on to other
    // factories or its default interface.
    if (className != QLatin1String("vantorel::DSProgressCapsuleView") || !object || !object->isWidgetType())
        return nullptr;
    return new CapsuleAccessible(static_cast<DSProgressCapsuleView*>(object));
}

} // namespace

DSProgressCapsuleView::DSProgressCapsuleView(DSProgressCapsule capsule, QWidget* parent)
    : QWidget(parent), capsule_(capsule) {
    // Before anything could ask for the capsule's interface and have it cached.
    static std::once_flag once;
    // `installFactory` is process-wide, so `call_once` keeps later views from adding the same
    // factory again.
    std::call_once(once, [] { QAccessible::installFactory(capsuleFactory); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(capsule_.height)));
}

void DSProgressCapsuleView::setCapsule(const DSProgressCapsule& capsule) {
    if (capsule == capsule_) return;
    const int before = percent(capsule_);
    capsule_ = capsule;
    setFixedHeight(static_cast<int>(std::ceil(capsule_.height)));
    // Notifies only when accessibility is active and the whole percent moved. Going from 0.451 to
    // 0.459 reads 45 both times and sends nothing.
    if (QAccessible::isActive() && percent(capsule_) != before) {
        QAccessibleValueChangeEvent event(this, percent(capsule_));
        QAccessible::updateAccessibility(&event);
    }
    update();
}

QSize DSProgressCapsuleView::sizeHint() const { return QSize(100, static_cast<int>(std::ceil(capsule_.height))); }

void DSProgressCapsuleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = capsule_.height;
    const QRectF track(0, 0, width(), h);
    painter.fillPath(DSShape::capsule(track), DSColorResolver::color(DSColor::fillTrack, palette()));
    // The fill covers the clamped fraction of the width over the full track; at zero nothing is
    // drawn, so no sliver of capsule shows.
    const double w = width() * capsule_.clamped();
    if (w > 0)
        painter.fillPath(DSShape::capsule(QRectF(0, 0, w, h)),
                         DSColorResolver::color(DSProgressCapsule::color(capsule_.tone), palette()));
}

} // namespace vantorel
