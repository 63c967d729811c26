#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace vantorel {

// One item a widget draws itself (a row, a column, a segment), as a child
// of the widget's DSAccessibleItems: it has no children of its own and is
// placed where the widget says it is drawn. Subclasses give its name, role
// and state; once the widget is gone the item is no longer valid.
class DSAccessibleItem : public QAccessibleInterface {
public:
    DSAccessibleItem(QWidget* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override { return owner_ && index_ < itemCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    // The item's frame on the screen.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = itemRect();
        return QRect(owner_->mapToGlobal(r.topLeft()), r.size());
    }

protected:
    // How many items the widget has now, and this one's frame in the
    // widget's coordinates (asked only while the item is valid).
    virtual int itemCount() const = 0;
    virtual QRect itemRect() const = 0;

    int index() const { return index_; }
    template <class Widget>
    Widget* owner() const {
        return static_cast<Widget*>(owner_.data());
    }

private:
    QPointer<QWidget> owner_;
    int index_;
};

} // namespace vantorel
