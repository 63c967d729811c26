/*
 * Draws a row of text options in a tray, where the option matching the selection value carries a
 * chip that cross-fades to a newly chosen one. Clicks, Space and Return, arrow keys and assistive
 * presses all go through choose, which ignores disabled or out-of-range options, sets the
 * selection and emits selectionChanged. setSelection on its own changes the value and announces it
 * without emitting. Segment frames are measured in naturalRects and, when the control fills its
 * width, evened out by segmentRects, which painting, hit-testing and accessibility share. A custom
 * factory exposes the control as a tab list with one child per option.
 */
#include "desktop/design/DSInlineSegmented.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/design/DSLayout.h"
#include "core/design/DSText.h"
#include "desktop/design/DSAccessibleItem.h"
#include "desktop/design/DSAccessibleItems.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {

// One option to assistive tools: its title, its frame, whether it is the
// selected one, and a press that chooses it.
class SegmentAccessible final : public DSAccessibleItem, public QAccessibleActionInterface {
public:
    SegmentAccessible(DSInlineSegmented* control, int index) : DSAccessibleItem(control, index) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return option().title;
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.focusable = true;
        // Focused only when the control has focus and this option is the one the focus ring is
        // drawn on.
        s.focused = control()->hasFocus() && control()->focusIndex() == index();
        s.disabled = !option().isEnabled;
        s.selectable = true;
        s.selected = control()->isSelected(index());
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is returned from this override; every other type yields null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) control()->choose(index());
    }

private:
    DSInlineSegmented* control() const { return owner<DSInlineSegmented>(); }
    const DSInlineSegmented::Option& option() const { return control()->options()[static_cast<std::size_t>(index())]; }
    int itemCount() const override { return static_cast<int>(control()->options().size()); }
    QRect itemRect() const override {
        // Bounds come from segmentRects, so assistive tools see the same frames that painting and
        // clicks use.
        return control()->segmentRects()[static_cast<std::size_t>(index())].toAlignedRect();
    }
};

// The control: a list of its options, valued by the selected title.
class SegmentedAccessible final : public DSAccessibleItems {
public:
    explicit SegmentedAccessible(DSInlineSegmented* control)
        : DSAccessibleItems(
              control, QAccessible::PageTabList, [control] { return static_cast<int>(control->options().size()); },
              [control](int i) -> QAccessibleInterface* { return new SegmentAccessible(control, i); }) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const auto* control = static_cast<DSInlineSegmented*>(widget());
        // The value is the first selected option's title, or empty when no option matches the
        // selection.
        for (std::size_t i = 0; i < control->options().size(); ++i)
            if (control->isSelected(static_cast<int>(i))) return control->options()[i].title;
        return {};
    }
};

QAccessibleInterface* segmentedFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("vantorel::DSInlineSegmented") || !object || !object->isWidgetType()) return nullptr;
    return new SegmentedAccessible(static_cast<DSInlineSegmented*>(object));
}

} // namespace

DSInlineSegmented::DSInlineSegmented(std::vector<Option> options, QVariant selection, Size size, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)), size_(size),
      animation_(DSAnimation::make(DSMotion::micro, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // Before anything could ask for the control's interface and have it cached.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(segmentedFactory); });
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fade_ = v.toDouble();
        update();
    });
}

// The tabs size uses the subheadline style and 11 points of side padding; every other size uses
// footnote and 9.
DSTextStyle DSInlineSegmented::style(Size size) { return size == Size::tabs ? DSText::subheadline : DSText::footnote; }

double DSInlineSegmented::horizontalPadding(Size size) { return size == Size::tabs ? 11 : 9; }

// Returns the first option whose value equals value, or -1; with duplicate values the first one
// wins.
int DSInlineSegmented::selectedIndex(const QVariant& value) const {
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].value == value) return static_cast<int>(i);
    return -1;
}

bool DSInlineSegmented::isSelected(int index) const {
    // Compares values, so every option sharing the selected value counts as selected.
    return index >= 0 && index < static_cast<int>(options_.size()) &&
           options_[static_cast<std::size_t>(index)].value == selection_;
}

// The focus ring sits on the selected option, else on the first enabled one; -1 when nothing
// matches and none is enabled.
int DSInlineSegmented::focusIndex() const {
    if (const int i = selectedIndex(selection_); i >= 0) return i;
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].isEnabled) return static_cast<int>(i);
    return -1;
}

void DSInlineSegmented::setSelection(const QVariant& value) {
    // Setting the same value does nothing: no animation and no announcement.
    if (value == selection_) return;
    const int before = selectedIndex(selection_);
    // previous_ keeps the old value so its chip can fade out while the new one fades in.
    previous_ = selection_;
    selection_ = value;
    animation_->stop();
    // fade_ drops to 0 at once, so a change during a running fade makes the older previous chip
    // vanish immediately.
    fade_ = 0;
    animation_->start();
    // before was taken before selection_ changed, so both the old and the new option get a state
    // event.
    announce(before);
}

void DSInlineSegmented::announce(int previous) {
    // Nothing is built or sent while no assistive tool is active.
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.selected = true;
    for (const int i : {previous, selectedIndex(selection_)}) {
        // -1 stands for a value that matches no option and is skipped.
        if (i < 0) continue;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(i);
        QAccessible::updateAccessibility(&event);
    }
    const int now = selectedIndex(selection_);
    QAccessibleValueChangeEvent value(this, now >= 0 ? options_[static_cast<std::size_t>(now)].title : QString());
    QAccessible::updateAccessibility(&value);
    // Focus moves to the new child only while the control holds focus.
    if (hasFocus() && now >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(now);
        QAccessible::updateAccessibility(&focus);
    }
}

void DSInlineSegmented::setFillsWidth(bool fills) {
    fillsWidth_ = fills;
    // Not filling gives Preferred, which replaces the Fixed horizontal policy set in the
    // constructor.
    setSizePolicy(fills ? QSizePolicy::Expanding : QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    update();
}

std::vector<QRectF> DSInlineSegmented::naturalRects() const {
    const auto base = style(size_);
    const double pad = horizontalPadding(size_);
    // Every segment has the same height: one line box plus the vertical padding on both sides.
    const double h = DSTypography::lineBox(base) + 2 * verticalPadding;
    std::vector<QRectF> rects;
    double x = trayPadding;
    for (const auto& option : options_) {
        // Measured semibold so the row does not shift when the chip moves.
        const double text = QFontMetricsF(DSTypography::font(base.withWeight(DSFontWeight::semibold)))
                                .horizontalAdvance(option.title);
        // Width is the semibold title width rounded up plus padding on both sides; e.g. a
        // 40.3-wide title at tabs size gives 41 + 22 = 63.
        const double w = std::ceil(text) + 2 * pad;
        rects.emplace_back(x, trayPadding, w, h);
        // Segments start inside the tray padding, and each next one begins after this one and the
        // spacing gap.
        x += w + spacing;
    }
    return rects;
}

std::vector<QRectF> DSInlineSegmented::segmentRects() const {
    auto rects = naturalRects();
    if (fillsWidth_ && !rects.empty()) {
        const double n = static_cast<double>(rects.size());
        // An even share of the inner width: the width less both tray paddings and the n−1 gaps,
        // divided by n.
        const double share = (width() - 2 * trayPadding - (n - 1) * spacing) / n;
        double widest = 0;
        for (const auto& r : rects) widest = std::max(widest, r.width());
        // Only when every title still fits its share.
        if (share >= widest) {
            // Otherwise the natural widths stay as they are, packed from the left.
            for (std::size_t i = 0; i < rects.size(); ++i)
                rects[i] = QRectF(trayPadding + static_cast<double>(i) * (share + spacing), trayPadding, share,
                                  rects[i].height());
        }
    }
    return rects;
}

QSize DSInlineSegmented::sizeHint() const {
    const auto rects = naturalRects();
    const double h = DSTypography::lineBox(style(size_)) + 2 * verticalPadding + 2 * trayPadding;
    // The width reaches the last segment's right edge plus the trailing tray padding; with no
    // options it is just the two paddings.
    const double w = rects.empty() ? 2 * trayPadding : rects.back().right() + trayPadding;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

void DSInlineSegmented::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillPath(DSShape::continuousRect(QRectF(rect()), trayRadius),
                     DSColorResolver::color(DSColor::fillFaint, palette()));
    const auto rects = segmentRects();
    const auto base = style(size_);
    const double baseline = verticalPadding + DSTypography::baselineOffset(base);
    const double pad = horizontalPadding(size_);
    const QColor chip = DSColorResolver::color(DSColor::fillSelected, palette());
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const auto& option = options_[i];
        const bool selected = option.value == selection_;
        // The previous option keeps a chip only until the fade completes; an invalid previous_
        // means the selection has not changed yet.
        const bool wasSelected = previous_.isValid() && option.value == previous_ && fade_ < 1;
        // Disabled options are drawn at the disabled opacity, chip and title alike.
        painter.setOpacity(option.isEnabled ? 1.0 : DSLayout::disabledOpacity);
        // Chip strength rises with fade_ for the new option and falls for the old one; e.g. at
        // fade 0.3 the new chip is at 0.3 and the old at 0.7.
        const double chipShare = selected ? fade_ : wasSelected ? 1 - fade_ : 0;
        if (chipShare > 0)
            painter.fillPath(DSShape::continuousRect(rects[i], chipRadius), DSColorResolver::faded(chip, chipShare));
        const auto textStyle = selected ? base.withWeight(DSFontWeight::semibold) : base;
        painter.setPen(DSColorResolver::color(selected ? DSColor::textPrimary : DSColor::textSecondary, palette()));
        // Centred: segments are as wide as their semibold title, so a regular
        // title has a little room on each side.
        const QFont font = DSTypography::font(textStyle);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(option.title);
        // Centred in the segment, but never closer to its left edge than the padding.
        const double x = std::max(rects[i].x() + pad, rects[i].center().x() - textWidth / 2);
        DSTypography::drawLine(painter, QPointF(x, rects[i].y() + baseline), font, option.title, false);
    }
    if (const int focus = focusIndex(); hasFocus() && focus >= 0) {
        // The ring is drawn at full opacity, even on a disabled option.
        painter.setOpacity(1);
        DSFocusRing::paint(painter, rects[static_cast<std::size_t>(focus)], chipRadius, palette());
    }
}

void DSInlineSegmented::choose(int index) {
    // Out-of-range indexes, -1 from focusIndex included, are ignored.
    if (index < 0 || index >= static_cast<int>(options_.size())) return;
    const auto& option = options_[static_cast<std::size_t>(index)];
    if (!option.isEnabled) return;
    setSelection(option.value);
    Q_EMIT selectionChanged(option.value);
}

void DSInlineSegmented::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button counts, and no release is passed on to the base class.
    if (event->button() != Qt::LeftButton) return;
    const auto rects = segmentRects();
    // A release on the tray padding or in a gap hits no segment and chooses nothing.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position())) choose(static_cast<int>(i));
}

void DSInlineSegmented::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // choose ignores -1 and disabled options, so nothing happens when the focused option is
        // one of those.
        choose(focusIndex());
        return;
    }
    // Right steps forward and Left back; any other key goes to the base class.
    const int step = key == Qt::Key_Right ? 1 : key == Qt::Key_Left ? -1 : 0;
    if (step == 0) return QWidget::keyPressEvent(event);
    const int n = static_cast<int>(options_.size());
    // The search starts next to the selected option, skips disabled ones and stops at the ends
    // without wrapping; when the selection matches no option it starts at -1+step, so Right begins
    // at option 0 and Left finds nothing.
    for (int i = selectedIndex(selection_) + step; i >= 0 && i < n; i += step) {
        if (options_[static_cast<std::size_t>(i)].isEnabled) {
            choose(i);
            return;
        }
    }
}

} // namespace vantorel
