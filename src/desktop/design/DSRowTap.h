#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace vantorel {

// Makes a whole widget a plain button: a click anywhere in it (or Space and
// Return while it has focus) runs the action, and nothing of a button is
// drawn. Without an action the widget is left as it is.
class DSRowTap final : public QObject {
    Q_OBJECT
public:
    // The tap now owned by `content`, or none when there is no action.
    static DSRowTap* apply(QWidget* content, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DSRowTap(QWidget* content, std::function<void()> action);

    QWidget* content_;
    std::function<void()> action_;
    bool pressed_ = false;
};

} // namespace vantorel
