#include "desktop/stats/StatsSlot.h"

#include <QApplication>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Where the focus sits inside `root`: the focused widget's object name and
// its place among the widgets of that name, so its twin in new content can
// take the focus back.
struct FocusMark {
    QString name;
    qsizetype index = -1;
};

FocusMark focusMark(QWidget* root) {
    QWidget* focused = QApplication::focusWidget();
    if (!root || !focused || !root->isAncestorOf(focused) || focused->objectName().isEmpty()) return {};
    const auto same = root->findChildren<QWidget*>(focused->objectName());
    return {focused->objectName(), same.indexOf(focused)};
}

} // namespace

StatsSlot::StatsSlot(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setVisible(false);
}

void StatsSlot::clear() {
    key_.reset();
    setContent(nullptr);
}

void StatsSlot::setContent(QWidget* content) {
    const FocusMark mark = focusMark(content_);
    if (content_) {
        // The old content may be the one whose click got us here.
        content_->hide();
        layout()->removeWidget(content_);
        // Out of the tree at once, so nothing finds it among the page's children.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        content_->setParent(this);
        layout()->addWidget(content_);
        content_->show();
        if (mark.index >= 0) {
            const auto same = content_->findChildren<QWidget*>(mark.name);
            if (mark.index < same.size()) same[mark.index]->setFocus(Qt::OtherFocusReason);
        }
    }
    setVisible(content_ != nullptr);
}

} // namespace vantorel
