/*
 * Stacks the row widgets that a builder callback creates into one rounded block, and paints the
 * block's fill, the hover light of leading rows and the separator hairlines. reload rebuilds the
 * rows and keeps parallel per-row vectors in step with them: lead flag, current light, fade start,
 * fade target and animation. An event filter on each row turns pointer enter and leave into a new
 * hovered index. Each row's light is then faded towards DSAppList::isLit, and paintEvent reads the
 * faded values. Layout rules such as insets, corners and separators come from a DSAppList model
 * rebuilt on each call, with the join read from the environment.
 */
#include "desktop/design/DSAppListView.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSListJoinEnvironment.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

namespace {
// Marks the rows this list built and stores their index, which the event filter reads back.
const char* const kIndexProperty = "dsListRow";

// A row leads when it, or a row inside it, has an action.
bool leadsSomewhere(QWidget* row) {
    // Checks the row itself and any DSAppRowView nested at any depth inside it.
    if (auto* r = qobject_cast<DSAppRowView*>(row); r && r->leads()) return true;
    for (auto* inner : row->findChildren<DSAppRowView*>())
        if (inner->leads()) return true;
    return false;
}
} // namespace

DSAppListView::DSAppListView(int count, RowBuilder row, std::optional<std::vector<std::string>> ids, bool nested,
                             QWidget* parent)
    : QWidget(parent), build_(std::move(row)), nested_(nested), column_(new QVBoxLayout(this)) {
    column_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The constructor shares reload's building path.
    reload(count, std::move(ids));
}

void DSAppListView::reload(int count, std::optional<std::vector<std::string>> ids) {
    // The old animations and rows are deleted and every per-row vector is cleared, so that index i
    // means the same row in all of them after the rebuild.
    for (auto* animation : animations_) delete animation;
    for (auto* row : rows_) delete row;
    animations_.clear();
    rows_.clear();
    leads_.clear();
    light_.clear();
    from_.clear();
    targets_.clear();
    hovered_.reset();
    ids_ = std::move(ids);

    // A negative count is treated as 0.
    DSAppList rules{.count = std::max(count, 0), .ids = ids_};
    const auto slots = rules.slots();
    const int end = static_cast<int>(DSAppList::endInset);
    // End insets apply only when there are rows; an empty list has no height.
    column_->setContentsMargins(0, slots.empty() ? 0 : end, 0, slots.empty() ? 0 : end);
    for (const auto& slot : slots) {
        // A missing builder, or one returning null, gets an empty placeholder so indices stay
        // aligned.
        QWidget* row = build_ ? build_(slot.index) : nullptr;
        if (!row) row = new QWidget;
        row->setParent(this);
        row->setObjectName(QString::fromStdString(slot.id));
        row->setProperty(kIndexProperty, slot.index);
        row->installEventFilter(this);
        column_->addWidget(row);
        rows_.push_back(row);
        // Leading is judged once when the rows are built; a later change inside a row shows only
        // after reload.
        leads_.push_back(leadsSomewhere(row));
        light_.push_back(0);
        from_.push_back(0);
        targets_.push_back(0);
        animations_.push_back(nullptr);
    }
    updateGeometry();
    update();
}

DSAppList DSAppListView::model() const {
    // Built anew on each call, so the join is always read from the environment as it is now.
    return {.count = count(), .ids = ids_, .nested = nested_, .join = DSListJoinEnvironment::of(this)};
}

QWidget* DSAppListView::rowAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return rows_[static_cast<std::size_t>(index)];
}

bool DSAppListView::rowLeads(int index) const {
    if (index < 0 || index >= count()) return false;
    return leads_[static_cast<std::size_t>(index)];
}

QRectF DSAppListView::rowArea(int index) const {
    const QWidget* row = rowAt(index);
    if (!row) return {};
    const auto insets = model().insets(index);
    const QRectF g(row->geometry());
    // Full list width, with the row's height extended by its end insets, so the first and last
    // lights reach the block's rounded ends.
    return QRectF(0, g.top() - insets.top, width(), g.height() + insets.top + insets.bottom);
}

QPainterPath DSAppListView::shape() const {
    const auto c = model().corners();
    return DSShape::continuousRect(QRectF(rect()), c.topLeading, c.topTrailing, c.bottomTrailing, c.bottomLeading);
}

void DSAppListView::rowEntered(int index) {
    hovered_ = index;
    // Every row is retargeted, because changing the hovered index can turn one row off and another
    // on.
    for (int i = 0; i < count(); ++i)
        animateRow(i, DSAppList::isLit(hovered_, i, rowLeads(i)) ? 1 : 0);
}

void DSAppListView::rowLeft(int index) {
    // DSAppList decides whether leaving this row clears the hover, so a late Leave from a row
    // already replaced by another's Enter can be handled.
    hovered_ = DSAppList::hoveredAfterExit(hovered_, index);
    for (int i = 0; i < count(); ++i)
        animateRow(i, DSAppList::isLit(hovered_, i, rowLeads(i)) ? 1 : 0);
}

// An unchanged target returns early, so a running fade is not restarted. The animation is made on
// first use and reused afterwards.
void DSAppListView::animateRow(int index, double to) {
    const auto at = static_cast<std::size_t>(index);
    if (targets_[at] == to) return;
    targets_[at] = to;
    auto*& animation = animations_[at];
    if (!animation) {
        animation = DSAnimation::make(DSMotion::micro, this);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, at](const QVariant& v) {
            light_[at] = from_[at] + (targets_[at] - from_[at]) * v.toDouble();
            update();
        });
    }
    animation->stop();
    // The fade restarts from the light shown now, so a reversal mid-fade continues smoothly; for
    // example, from 0.4 towards 0, halfway gives 0.2.
    from_[at] = light_[at];
    animation->start();
}

bool DSAppListView::eventFilter(QObject* watched, QEvent* event) {
    const QVariant index = watched->property(kIndexProperty);
    // Reacts only to rows built by this list, whose parent is this widget; rows of a nested list
    // are handled by that list.
    if (index.isValid() && watched->parent() == this) {
        if (event->type() == QEvent::Enter) rowEntered(index.toInt());
        else if (event->type() == QEvent::Leave) rowLeft(index.toInt());
    }
    // The event is never consumed, so the rows still get their own enter and leave handling.
    return QWidget::eventFilter(watched, event);
}

void DSAppListView::paintEvent(QPaintEvent*) {
    if (rows_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DSAppList rules = model();
    const QPainterPath block = shape();
    // A nested list uses the fainter fill.
    painter.fillPath(block, DSColorResolver::color(rules.nested ? DSColor::fillFaint : DSColor::fillSubtle, palette()));
    // Clipping to the block makes the lights follow its corners.
    painter.setClipPath(block);
    const QColor hover = DSColorResolver::color(DSColor::fillHover, palette());
    for (int i = 0; i < count(); ++i) {
        const double light = light_[static_cast<std::size_t>(i)];
        // Only leading rows with some light are painted.
        if (light <= 0 || !rowLeads(i)) continue;
        painter.fillRect(rowArea(i), DSColorResolver::faded(hover, light));
    }
    // Hairlines of one device pixel, starting under the titles.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // At least 1, so the hairline is never thicker than one logical pixel.
    const double ratio = std::max(1.0, devicePixelRatioF());
    const double line = 1 / ratio;
    const QColor separator = DSColorResolver::color(DSColor::separator, palette());
    for (int i = 0; i < count(); ++i) {
        if (!rules.hasSeparatorBelow(i)) continue;
        // QRect::bottom() is top + height − 1, so bottom() + 1 is the row's lower edge. The line
        // ends on that edge; at ratio 2 it spans 0.5 points.
        const double y = rows_[static_cast<std::size_t>(i)]->geometry().bottom() + 1 - line;
        // The line starts at separatorLeading and runs to the right edge, leaving the leading gap
        // under the icons.
        painter.fillRect(QRectF(DSAppList::separatorLeading, y, width() - DSAppList::separatorLeading, line), separator);
    }
}

} // namespace vantorel
