#include "desktop/design/DSListHeadView.h"

#include <QHBoxLayout>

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
        accessory_->setParent(this);
        row->addWidget(accessory_, 0, vertical);
    }
}

} // namespace vantorel
