#include "desktop/popover/PopoverBody.h"

#include <QVBoxLayout>

namespace vantorel {

PopoverBody::PopoverBody(QWidget* bar, QWidget* card, QWidget* groups, QWidget* footer, QWidget* parent)
    : QWidget(parent), bar_(bar), card_(card), groups_(groups), footer_(footer) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* block : {bar, card, groups, footer})
        if (block) column->addWidget(block);
    // Given more room than it needs, the stack stays at the top.
    column->addStretch(1);
}

} // namespace vantorel
