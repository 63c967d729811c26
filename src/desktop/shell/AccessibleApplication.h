#pragma once

#include <QAccessibleObject>

namespace vantorel {

// The program to assistive tools: every window it has, the popover among
// them while it is open. Qt leaves popup windows out of an application's
// children (they are meant to be found through focus alone), so a screen
// reader walking the tree would never come upon the popover.
class AccessibleApplication final : public QAccessibleApplication {
public:
    // Before anything asks for the application's interface: the first one
    // made is kept for the life of the program.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    static QObjectList windows();
};

} // namespace vantorel
