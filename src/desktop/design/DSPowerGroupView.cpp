/*
 * Shows a group row above caller-owned content inside a disclosure, and opens or closes that
 * content. While `onToggle_` runs from a row click, `toggling_` is set. A `setGroup` arriving in
 * that window defers the row reload to the event loop and animates the content height. Any other
 * `setGroup` reloads at once and jumps straight to the new state.
 */
#include "desktop/design/DSPowerGroupView.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QtGlobal>

#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSDisclosureGroupView.h"

namespace vantorel {

DSPowerGroupView::DSPowerGroupView(DSPowerGroup group, std::function<void()> onToggle, QWidget* content,
                                   QWidget* parent)
    : QWidget(parent),
      group_(std::move(group)),
      onToggle_(std::move(onToggle)),
      content_(content ? content : new QWidget),
      motion_(DSAnimation::make(DSMotion::height, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A one-row list whose row is rebuilt from `group_` on each reload; the row gets a click
    // action only when the group takes clicks.
    head_ = new DSAppListView(1, [this](int) -> QWidget* {
        std::function<void()> action;
        if (group_.takesClicks())
            action = [this] {
                // The caller's answer inside this call is the animated one.
                // That answer rebuilds the row running this very closure, so
                // nothing of the closure is touched after the call.
                DSPowerGroupView* self = this;
                self->toggling_ = true;
                if (self->onToggle_) self->onToggle_();
                self->toggling_ = false;
            };
        return new DSAppRowView(group_.row(), std::move(action));
    });
    disclosure_ = new DSDisclosureGroupView(group_.isAttached(), head_, content_, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(disclosure_);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const int full = content_->sizeHint().height();
        // Progress is kept within 0 to 1.2, and a negative `1 - t` while closing is floored to 0
        // by `qMax`. Example: with a full hint of 200, opening at t 0.5 caps the height at 100,
        // and closing at 1.2 caps it at 0.
        const double t = qBound(0.0, v.toDouble(), 1.2);
        const double open = group_.showsContent() ? t : 1 - t;
        content_->setMaximumHeight(qMax(0, qRound(full * open)));
    });
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        // Lifts the cap so the content sizes freely again, and hides it if the group ended closed.
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
        content_->setVisible(group_.showsContent());
    });
    apply(false);
}

void DSPowerGroupView::setGroup(const DSPowerGroup& group) {
    if (group == group_) return;
    const bool opening = group.showsContent() != group_.showsContent();
    group_ = group;
    if (toggling_) {
        // Asked from the row's own click: the row is rebuilt once that click
        // is over, not under it.
        if (!reloadPending_) {
            reloadPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    reloadPending_ = false;
                    head_->reload(1);
                },
                Qt::QueuedConnection);
        }
    } else {
        head_->reload(1);
    }
    // Animates only when the shown content flips and the change came from the row's own click;
    // every other change applies at once.
    apply(opening && toggling_);
}

void DSPowerGroupView::apply(bool animate) {
    disclosure_->setAttached(group_.isAttached());
    // Stopping first lets a new answer cancel a running motion, and resetting the cap means a
    // stopped motion leaves no partial height behind.
    motion_->stop();
    content_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (!animate) {
        content_->setVisible(group_.showsContent());
        return;
    }
    // Shown while it opens or closes; hidden once closed.
    content_->setVisible(true);
    // Opening starts from height 0 and closing from the full hint; the `valueChanged` handler then
    // scales the hint by the progress.
    content_->setMaximumHeight(group_.showsContent() ? 0 : content_->sizeHint().height());
    motion_->start();
}

} // namespace vantorel
