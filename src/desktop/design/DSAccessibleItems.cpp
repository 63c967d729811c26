/*
 * Exposes the items a widget draws as child interfaces that are made lazily. count_ gives the
 * current number of items, makeItem_ builds one item's interface, and ids_ records the registry id
 * of each item already made.
 */
#include "desktop/design/DSAccessibleItems.h"

#include <utility>

namespace vantorel {

DSAccessibleItems::DSAccessibleItems(QWidget* widget, QAccessible::Role role, Count count, MakeItem makeItem)
    : QAccessibleWidget(widget, role), count_(std::move(count)), makeItem_(std::move(makeItem)) {}

DSAccessibleItems::~DSAccessibleItems() {
    // Deletes each item interface this object registered, so no item outlives its widget's
    // interface.
    for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
}

int DSAccessibleItems::childCount() const { return count_(); }

// Out-of-range indices give nullptr. An index asked for before returns the same registered
// interface; ids_ is mutable because this is const.
QAccessibleInterface* DSAccessibleItems::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto it = ids_.find(index); it != ids_.end()) return QAccessible::accessibleInterface(it->second);
    QAccessibleInterface* item = makeItem_(index);
    ids_[index] = QAccessible::registerAccessibleInterface(item);
    return item;
}

// Only items already made by child() can be found; any other interface gives -1.
int DSAccessibleItems::indexOfChild(const QAccessibleInterface* child) const {
    for (const auto& [index, id] : ids_)
        if (QAccessible::accessibleInterface(id) == child) return index;
    return -1;
}

} // namespace vantorel
