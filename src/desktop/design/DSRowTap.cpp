/*
 * Turns a widget into a click target by filtering its events: apply() returns none for a null
 * widget or empty action, and otherwise parents the filter to the widget so it is deleted with it.
 * A left press only sets pressed_; the left release runs the action when it was pressed and ends
 * inside the widget; Space, Return or Enter run it at once.
 */
#include "desktop/design/DSRowTap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace vantorel {

DSRowTap* DSRowTap::apply(QWidget* content, std::function<void()> action) {
    if (!content || !action) return nullptr;
    return new DSRowTap(content, std::move(action));
}

DSRowTap::DSRowTap(QWidget* content, std::function<void()> action)
    : QObject(content), content_(content), action_(std::move(action)) {
    content_->setCursor(Qt::PointingHandCursor);
    // TabFocus makes the row reachable by keyboard without a click taking focus.
    content_->setFocusPolicy(Qt::TabFocus);
    content_->installEventFilter(this);
}

bool DSRowTap::eventFilter(QObject* watched, QEvent* event) {
    if (watched != content_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pressed_ = true;
            // Returning true consumes the press so the widget's own handling never sees it.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        // The release position is in the widget's own coordinates, so rect() is the hit area.
        const bool inside = content_->rect().contains(mouse->position().toPoint());
        const bool wasPressed = pressed_;
        pressed_ = false;
        // Released outside: the press is taken back, as with any button.
        if (wasPressed && inside) action_();
        // The left release is consumed even when no action runs, and pressed_ is cleared either
        // way.
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Any other key falls through to the widget.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            action_();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantorel
