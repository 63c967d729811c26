/*
 * Draws a small info glyph whose colour eases between rest and hover, and tells the window's hint
 * layer whether its hint should show. Hover changes, keyboard focus changes and show events each
 * end in republish, which publishes or withdraws the dot according to publishes(); the destructor
 * withdraws it. Taps run the optional callback from a mouse release, a key or an assistive press.
 * A custom accessibility factory gives the dot its hint as name and description.
 */
#include "desktop/design/DSInfoDot.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <mutex>

#include "core/design/DSColor.h"
#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSHintLayerView.h"

namespace vantorel {

namespace {

class DotAccessible final : public QAccessibleWidget {
public:
    // The role is chosen once, at creation: a button when a tap callback exists, static text
    // otherwise.
    explicit DotAccessible(DSInfoDot* dot)
        : QAccessibleWidget(dot, dot->hasTap() ? QAccessible::Button : QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Description) return static_cast<DSInfoDot*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        const auto* dot = static_cast<DSInfoDot*>(widget());
        // Only a dot with a tap offers the press action.
        return dot->hasTap() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<DSInfoDot*>(widget())->trigger();
    }
};

QAccessibleInterface* dotFactory(const QString& className, QObject* object) {
    // Answers only for the dot's class name; for any other object it returns null, which leaves
    // the object to other factories.
    if (className != QLatin1String("vantorel::DSInfoDot") || !object || !object->isWidgetType()) return nullptr;
    return new DotAccessible(static_cast<DSInfoDot*>(object));
}

} // namespace

DSInfoDot::DSInfoDot(const QString& text, std::function<void()> onTap, bool isPinned, QWidget* parent)
    : QWidget(parent),
      text_(text),
      onTap_(std::move(onTap)),
      pinned_(isPinned),
      motion_(DSAnimation::make(DSMotion::micro, this)) {
    // Before anything could ask for the dot's interface and have it cached.
    static std::once_flag once;
    // call_once installs the factory a single time per process, whichever dot is built first.
    std::call_once(once, [] { QAccessible::installFactory(dotFactory); });
    // Each step blends from mixFrom_, the mix when the motion started, toward 1 if hovered or 0 if
    // not; e.g. leaving at mix 0.6, a value of 0.5 gives 0.3.
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double target = hovered_ ? 1 : 0;
        mix_ = mixFrom_ + (target - mixFrom_) * v.toDouble();
        update();
    });
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    // TabFocus only: clicking does not give the dot focus.
    setFocusPolicy(Qt::TabFocus);
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

DSInfoDot::~DSInfoDot() {
    // Withdrawing here removes the dot from the layer's list while the dot is still intact, and
    // relayout then chooses among the remaining dots.
    if (auto* layer = DSHintLayerView::of(this)) layer->withdraw(this);
}

QSize DSInfoDot::sizeHint() const {
    // The size comes from a throwaway glyph with the same symbol and size that paint uses.
    DSGlyph probe(QStringLiteral("info.circle"), DSGlyph::Size::small, DSColor::textTertiary);
    return probe.sizeHint();
}

void DSInfoDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The largest centred square; e.g. 16×12 gives a 12-point square starting at x 2.
    const int side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Focused, the dot's own circle becomes the ring: there is no room
    // around a 10-point dot for one of its own.
    const bool focused = hasFocus();
    DSGlyph::paint(p, box, QStringLiteral("info.circle"), DSGlyph::Size::small,
                   focused ? DSColorResolver::color(DSColor::accent, palette()) : glyphColor());
    if (focused) {
        QPainterPath ring;
        ring.addEllipse(box.adjusted(1, 1, -1, -1));
        DSFocusRing::paint(p, ring, palette());
    }
}

QColor DSInfoDot::glyphColor() const {
    const QColor rest = DSColorResolver::color(DSColor::textTertiary, palette());
    const QColor hover = DSColorResolver::color(DSColor::textSecondary, palette());
    // Each channel, alpha included, blends linearly by mix_: 0 gives the rest colour and 1 the
    // hover colour.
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

void DSInfoDot::trigger() {
    if (onTap_) onTap_();
}

void DSInfoDot::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the dot counts, so dragging off before release cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) trigger();
    QWidget::mouseReleaseEvent(event);
}

void DSInfoDot::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Space, Return and Enter are consumed only when there is a tap; otherwise they go to the base
    // class.
    if (onTap_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DSInfoDot::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const auto reason = event->reason();
    // Tab, Backtab and shortcuts count as keyboard focus; any other reason leaves tabbedTo_ false.
    tabbedTo_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    republish();
}

void DSInfoDot::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    tabbedTo_ = false;
    republish();
}

void DSInfoDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A dot that is pinned from construction gets no hover or focus event, so it is published when
    // it is shown.
    republish();
}

void DSInfoDot::setHovered(bool hovered) {
    // A repeated state is ignored, so the motion is not restarted.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    motion_->stop();
    // The motion restarts from the current mix rather than from either end, so reversing mid-way
    // does not jump.
    mixFrom_ = mix_;
    motion_->start();
    update();
    republish();
}

void DSInfoDot::republish() {
    auto* layer = DSHintLayerView::of(this);
    // Without a layer in the window the dot only draws itself.
    if (!layer) return;
    if (publishes()) layer->publish(this);
    else layer->withdraw(this);
}

} // namespace vantorel
