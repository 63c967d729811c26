#include "desktop/design/DSHintLayerView.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "core/design/DSHintLayer.h"
#include "desktop/design/DSInfoBubble.h"
#include "desktop/design/DSInfoDot.h"

namespace vantorel {

DSHintLayerView* DSHintLayerView::install(QWidget* root) { return new DSHintLayerView(root); }

DSHintLayerView* DSHintLayerView::of(const QWidget* widget) {
    if (!widget) return nullptr;
    return widget->window()->findChild<DSHintLayerView*>(QString(), Qt::FindDirectChildrenOnly);
}

DSHintLayerView::DSHintLayerView(QWidget* root) : QWidget(root), bubble_(new DSInfoBubble(QString(), this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    bubble_->hide();
    setGeometry(root->rect());
    raise();
    root->installEventFilter(this);
}

bool DSHintLayerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void DSHintLayerView::publish(DSInfoDot* dot) {
    const bool known = std::any_of(active_.begin(), active_.end(), [&](const auto& d) { return d == dot; });
    if (!known) active_.emplace_back(dot);
    relayout();
}

void DSHintLayerView::withdraw(DSInfoDot* dot) {
    std::erase_if(active_, [&](const QPointer<DSInfoDot>& d) { return d.isNull() || d == dot; });
    relayout();
}

DSInfoDot* DSHintLayerView::current() const {
    // Tree order is view order: of several dots at once the last one wins.
    DSInfoDot* last = nullptr;
    for (auto* dot : parentWidget()->findChildren<DSInfoDot*>())
        if (dot->publishes() && dot->isVisibleTo(parentWidget())) last = dot;
    return last;
}

void DSHintLayerView::relayout() {
    DSInfoDot* dot = active_.empty() ? nullptr : current();
    if (!dot) {
        bubble_->hide();
        return;
    }
    const QRect r(dot->mapTo(parentWidget(), QPoint(0, 0)), dot->size());
    const auto place = DSHintLayer::place(width(), height(), {double(r.left()), double(r.top()),
                                                              double(r.left() + r.width()), double(r.top() + r.height())});
    bubble_->setText(dot->text());
    const int w = static_cast<int>(std::round(place.width));
    const int h = bubble_->heightAt(w);
    const int top = static_cast<int>(std::round(place.below ? place.edgeY : place.edgeY - h));
    bubble_->setGeometry(static_cast<int>(std::round(place.x)), top, w, h);
    bubble_->setVisible(w > 0);
    bubble_->raise();
}

} // namespace vantorel
