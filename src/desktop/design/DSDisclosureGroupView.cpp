#include "desktop/design/DSDisclosureGroupView.h"

#include <QVBoxLayout>

#include "desktop/design/DSListJoinEnvironment.h"

namespace vantorel {

namespace {
// Holds a part so the join is set on our container, never on the caller's widget.
QWidget* holder(QWidget* part, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (part) layout->addWidget(part);
    return box;
}
} // namespace

DSDisclosureGroupView::DSDisclosureGroupView(bool isAttached, QWidget* head, QWidget* content, QWidget* parent)
    : QWidget(parent), attached_(isAttached), head_(holder(head, this)), content_(holder(content, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(head_);
    column->addWidget(content_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    DSListJoinEnvironment::set(head_, attached_ ? DSListJoin::below : DSListJoin::none);
    // Whatever the head does: the caller decides whether the content shows anything.
    DSListJoinEnvironment::set(content_, DSListJoin::above);
}

void DSDisclosureGroupView::setAttached(bool attached) {
    if (attached == attached_) return;
    attached_ = attached;
    DSListJoinEnvironment::set(head_, attached_ ? DSListJoin::below : DSListJoin::none);
}

} // namespace vantorel
