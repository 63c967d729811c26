/*
 * Lays out the title, an optional info dot, a stretch and an optional accessory in one row, all
 * sharing the given vertical alignment. othersWidth adds up everything except the title.
 * minimumSizeHint reports that sum, and resizeEvent caps the title to whatever width is left, so
 * the title elides only once the rest can give no more.
 */
#include "desktop/design/DSListHeadView.h"

#include <QHBoxLayout>

#include <algorithm>

#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSSectionCaps.h"

namespace vantorel {

DSListHeadView::DSListHeadView(const QString& title, std::optional<QString> info, std::function<void()> onInfo,
                               QWidget* accessory, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), title_(new DSSectionCaps(title, this)), accessory_(accessory) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(8);
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    title_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->addWidget(title_, 0, vertical);
    if (info) {
        info_ = new DSInfoDot(*info, std::move(onInfo), false, this);
        row->addWidget(info_, 0, vertical);
    }
    // At least 6 points before the accessory; the 8-point spacing around
    // the spacer already gives that, so it may shrink to nothing.
    row->addStretch(1);
    if (accessory_) {
        // The head becomes the accessory's parent and so takes ownership of it.
        accessory_->setParent(this);
        row->addWidget(accessory_, 0, vertical);
    }
}

// Follows the layout's gaps: one after the title, one after the dot, and one before the accessory;
// a hidden accessory adds nothing.
int DSListHeadView::othersWidth() const {
    const int gap = static_cast<QHBoxLayout*>(layout())->spacing();
    int w = gap; // before the spacer
    if (info_) w += info_->sizeHint().width() + gap;
    if (accessory_ && !accessory_->isHidden())
        w += gap + std::max(accessory_->minimumSizeHint().width(), accessory_->minimumWidth());
    return w;
}

QSize DSListHeadView::minimumSizeHint() const {
    // The title can always give way, cut with an ellipsis.
    return {othersWidth(), QWidget::minimumSizeHint().height()};
}

void DSListHeadView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int room = std::max(width() - othersWidth(), 0);
    // Example: a width of 200 with 80 taken by the others leaves 120; a title hinting 150 is
    // capped at 120, while one hinting 100 is left unbounded.
    const int cap = title_->sizeHint().width() <= room ? QWIDGETSIZE_MAX : room;
    // Setting the same cap again would change nothing, so it is set only when it differs.
    if (title_->maximumWidth() != cap) title_->setMaximumWidth(cap);
}

} // namespace vantorel
