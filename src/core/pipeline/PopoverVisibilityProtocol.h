#pragma once

#include <functional>

namespace vantorel {

// Whether the popover or the statistics window is visible.
class PopoverVisibilityProtocol {
public:
    virtual ~PopoverVisibilityProtocol() = default;
    // Popover or statistics window visible; readable from any thread.
    virtual bool mirror() const = 0;
    // Called on the main thread each time the popover goes from hidden to visible.
    virtual void setOnBecameVisibleSecondary(std::function<void()> callback) = 0;
};

} // namespace vantorel
