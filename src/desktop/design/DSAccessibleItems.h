#pragma once

#include <QAccessibleWidget>

#include <functional>
#include <map>

namespace vantorel {

// The accessible face of a widget that draws its items (rows, bars,
// segments) itself: each item is a child interface, made when first asked
// for and kept by Qt's registry until the widget's interface goes.
class DSAccessibleItems : public QAccessibleWidget {
public:
    using Count = std::function<int()>;
    using MakeItem = std::function<QAccessibleInterface*(int index)>;

    DSAccessibleItems(QWidget* widget, QAccessible::Role role, Count count, MakeItem makeItem);
    ~DSAccessibleItems() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    Count count_;
    MakeItem makeItem_;
    mutable std::map<int, QAccessible::Id> ids_;
};

} // namespace vantorel
