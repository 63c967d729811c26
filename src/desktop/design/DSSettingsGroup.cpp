/*
 * Stacks rows in a zero-margin vertical column 4 apart, with an optional section caption first and
 * 2 more pixels of spacing below it. addRow appends in call order, and the layout reparents each
 * added row to the group.
 */
#include "desktop/design/DSSettingsGroup.h"

#include <QVBoxLayout>

#include "desktop/design/DSSectionCaps.h"

namespace vantorel {

DSSettingsGroup::DSSettingsGroup(std::optional<QString> title, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(spacing);
    if (title) {
        column_->addWidget(new DSSectionCaps(*title, this));
        column_->addSpacing(belowTitle);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DSSettingsGroup::addRow(QWidget* row) { column_->addWidget(row); }

} // namespace vantorel
