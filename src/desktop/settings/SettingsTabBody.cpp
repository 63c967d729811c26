#include "desktop/settings/SettingsTabBody.h"

#include <QVBoxLayout>

#include "desktop/design/DSWindowPage.h"

namespace vantorel {

SettingsTabBody::SettingsTabBody(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    DSWindowPage::apply(column_);
    column_->setSpacing(spacing);
    column_->addStretch(1);
}

void SettingsTabBody::addItem(QWidget* item, bool fullWidth) {
    // Before the closing stretch, so the items sit at the top.
    column_->insertWidget(column_->count() - 1, item, 0, fullWidth ? Qt::Alignment() : Qt::AlignLeft);
}

} // namespace vantorel
