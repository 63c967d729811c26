#pragma once

#include <optional>

#include "core/support/Instant.h"

namespace vantorel {

// What a click on the tray icon does to the popover. It opens a closed
// popover and closes an open one. On hosts where the click first reaches the
// popover as a click outside it, the popover has just closed itself when the
// activation arrives; that activation must not open it again.
class PopoverToggle {
public:
    enum class Action { show, hide, none };

    // Activations this soon after the popover closed count as the click that closed it.
    static constexpr double debounceSeconds = 0.3;

    Action activated(Instant now, bool isVisible);
    void popoverClosed(Instant now) { closedAt_ = now; }

private:
    std::optional<Instant> closedAt_{};
};

} // namespace vantorel
