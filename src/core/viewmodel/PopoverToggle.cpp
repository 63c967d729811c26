/*
 * Maps each tray activation to show, hide or none; a stored close time swallows at most one
 * activation, and a negative interval still shows the popover.
 */
#include "core/viewmodel/PopoverToggle.h"

namespace vantorel {

PopoverToggle::Action PopoverToggle::activated(Instant now, bool isVisible) {
    if (isVisible) return Action::hide;
    if (closedAt_) {
        const double since = now.secondsSince(*closedAt_);
        closedAt_.reset();
        if (since >= 0 && since < debounceSeconds) return Action::none;
    }
    return Action::show;
}

} // namespace vantorel
