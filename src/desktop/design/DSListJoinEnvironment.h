#pragma once

#include "core/design/DSListJoin.h"

class QWidget;

namespace vantorel {

// How the list blocks inside a container meet its neighbours. Set on a
// container, it holds for every list within it that no nearer container
// sets otherwise.
struct DSListJoinEnvironment {
    static void set(QWidget* container, DSListJoin join);
    // From the widget itself up through its parents; `none` when no one set it.
    static DSListJoin of(const QWidget* widget);
};

} // namespace vantorel
