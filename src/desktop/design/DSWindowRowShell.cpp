/*
 * Lays out a list row as a leading widget, a fixed-size trailing widget and an optional chevron
 * column, and paints an animated hover fill plus a focus ring. Hover changes go through
 * setHovered, which records the current fill in fillFrom_ and restarts motion_; each animation
 * step blends fill_ toward 1 or 0 and repaints. ChevronColumn reads the row's chevron, opacity and
 * hover state when it paints, so setHovered repaints it as well. An accessibility factory,
 * installed once, exposes rows that have an action as buttons whose press action calls trigger.
 */
#include "desktop/design/DSWindowRowShell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <mutex>

#include "core/design/DSMotion.h"
#include "core/design/DSText.h"
#include "core/design/DSWindowList.h"
#include "desktop/design/DSAccessible.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSRowTap.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSWindowListView.h"

namespace vantorel {

namespace {

using Chevron = DSWindowRow::Chevron;

// The chevron column: 6 points wide, its glyph at the trailing edge, drawn
// in the row's hover colour. Hidden from accessibility: the row says what
// it does.
class ChevronColumn final : public QWidget {
public:
    ChevronColumn(const DSWindowRowShell* row, QWidget* parent) : QWidget(parent), row_(row) {
        setFixedWidth(static_cast<int>(DSWindowRow::chevronWidth));
        // Mouse-transparent, so clicks on the chevron reach the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double opacity = row_->chevronOpacity();
        // Blank chevrons have opacity 0 and draw nothing here.
        if (opacity <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        const QColor ink =
            DSColorResolver::color(row_->isHovered() ? DSColor::textSecondary : DSColor::textTertiary, palette());
        // The next chevron is a text character, U+203A, drawn right-aligned on the centred line
        // box's baseline. Up and down use named glyphs in a square at the trailing edge.
        if (row_->chevron() == Chevron::next) {
            const auto style = DSText::subheadline.withWeight(DSFontWeight::semibold);
            const QFont font = DSTypography::font(style);
            const QString mark(QChar(0x203A));
            const double w = QFontMetricsF(font).horizontalAdvance(mark);
            const double box = DSTypography::lineBox(style);
            p.setPen(ink);
            // Centres the line box in the column, then drops to its baseline: a height of 44 and a
            // box of 20 give a top of 12, plus the baseline offset.
            DSTypography::drawLine(p, QPointF(width() - w, (height() - box) / 2 + DSTypography::baselineOffset(style)),
                                   font, mark, false);
            return;
        }
        const double side = DSWindowRow::chevronSymbolSize;
        const QRectF box(width() - side, (height() - side) / 2, side, side);
        DSGlyph::paint(p, box, row_->chevron() == Chevron::up ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                       DSGlyph::Size::small, ink);
    }

private:
    const DSWindowRowShell* row_;
};

class RowButton final : public QAccessibleWidget {
public:
    explicit RowButton(DSWindowRowShell* row) : QAccessibleWidget(row, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        const auto* row = static_cast<DSWindowRowShell*>(widget());
        // Without an explicit accessible name, the row speaks its leading widget's text; its value
        // is the trailing widget's spoken text.
        if (t == QAccessible::Name && row->accessibleName().isEmpty()) return DSAccessible::spokenText(row->leading());
        if (t == QAccessible::Value) return DSAccessible::spokenText(row->trailing());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        auto s = QAccessibleWidget::state();
        const auto chevron = static_cast<DSWindowRowShell*>(widget())->chevron();
        // Disclosure rows report themselves as expandable, and as expanded while the chevron
        // points up.
        if (chevron == Chevron::down || chevron == Chevron::up) {
            s.expandable = true;
            s.expanded = chevron == Chevron::up;
        }
        return s;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        // The press action added in actionNames is routed to trigger; other actions go to the base
        // class.
        if (name == pressAction()) static_cast<DSWindowRowShell*>(widget())->trigger();
        else QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* rowFactory(const QString& className, QObject* object) {
    // Matches the namespaced class name and wraps only rows with an action. Returning nullptr for
    // other rows leaves them to Qt's default interface.
    if (className != QLatin1String("vantorel::DSWindowRowShell")) return nullptr;
    auto* row = qobject_cast<DSWindowRowShell*>(object);
    return row && row->hasAction() ? new RowButton(row) : nullptr;
}

} // namespace

DSWindowRowShell::DSWindowRowShell(QWidget* leading, QWidget* trailing, Options options, QWidget* parent)
    : QWidget(parent),
      leading_(leading),
      trailing_(trailing),
      action_(std::move(options.action)),
      chevron_(DSWindowRow::chevron(static_cast<bool>(action_), options.disclosure, options.reservesChevron)),
      motion_(DSAnimation::make(DSMotion::micro, this)) {
    // Before anything could ask for the row's interface and have it cached.
    static std::once_flag once;
    // call_once installs the factory a single time however many rows are built, even when built
    // from several threads.
    std::call_once(once, [] { QAccessible::installFactory(rowFactory); });
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(static_cast<int>(DSWindowRow::minimumHeight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    const int pad = static_cast<int>(DSWindowRow::paddingX);
    row->setContentsMargins(pad, 0, pad, 0);
    row->setSpacing(static_cast<int>(DSWindowRow::spacing));
    // Only the vertical part of the alignment is used; horizontally, stretch 1 gives all spare
    // width to the leading widget.
    const Qt::Alignment align = options.alignment & Qt::AlignVertical_Mask;
    row->addWidget(leading_, 1, align);
    // The value keeps its ideal size: never compressed, never cut.
    trailing_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(trailing_, 0, align);
    // Every chevron except none gets a column, so blank reserves the column's width while drawing
    // nothing.
    if (chevron_ != Chevron::none) {
        chevronColumn_ = new ChevronColumn(this, this);
        row->addWidget(chevronColumn_);
    }
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The target is read on every step from hovered_, and the blend starts from fillFrom_.
        // Leaving at fill_ 0.6 gives 0.3 at a step value of 0.5, rather than first jumping to
        // full.
        const double target = hovered_ ? 1 : 0;
        fill_ = fillFrom_ + (target - fillFrom_) * v.toDouble();
        update();
    });
    DSRowTap::apply(this, action_);
}

void DSWindowRowShell::trigger() {
    if (action_) action_();
}

double DSWindowRowShell::chevronOpacity() const {
    return chevron_ == Chevron::none || chevron_ == Chevron::blank ? 0 : 1;
}

void DSWindowRowShell::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void DSWindowRowShell::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void DSWindowRowShell::setHovered(bool hovered) {
    // Rows that DSWindowRow::highlightsOnHover rules out for their action never enter the hovered
    // state, so no fill animates.
    hovered = hovered && DSWindowRow::highlightsOnHover(hasAction());
    if (hovered == hovered_) return;
    hovered_ = hovered;
    motion_->stop();
    // Starting from the fill as currently drawn lets a reversal mid-animation continue without a
    // jump.
    fillFrom_ = fill_;
    motion_->start();
    // The chevron switches between tertiary and secondary ink on hover, so its column must repaint
    // too.
    if (chevronColumn_) chevronColumn_->update();
    update();
}

void DSWindowRowShell::paintEvent(QPaintEvent*) {
    const bool focused = hasFocus();
    // Nothing is drawn while the row is fully unfilled and unfocused.
    if (fill_ <= 0 && !focused) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // save and restore keep the clip and the fill's opacity from affecting the focus ring drawn
    // afterwards.
    if (fill_ > 0) {
        p.save();
        // Inside a list the fill follows the panel's rounded corners.
        if (auto* list = qobject_cast<DSWindowListView*>(parentWidget()))
            p.setClipPath(list->panelShape().translated(-pos()));
        p.setOpacity(fill_);
        p.fillRect(rect(), DSColorResolver::color(DSColor::fillHover, palette()));
        p.restore();
    }
    // The focus ring follows the list's corner radius around the row's full rectangle.
    if (focused) DSFocusRing::paint(p, QRectF(rect()), DSWindowList::radius, palette());
}

} // namespace vantorel
