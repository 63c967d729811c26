#pragma once

#include "core/pipeline/PopoverVisibilityProtocol.h"

namespace vantorel {

// No window is ever visible: the program has no popover yet, so the loop
// publishes no live samples.
class InertPopoverVisibility final : public PopoverVisibilityProtocol {
public:
    bool mirror() const override { return false; }
    void setOnBecameVisibleSecondary(std::function<void()>) override {}
};

} // namespace vantorel
