#include "core/pipeline/PopoverVisibilityService.h"

namespace vantorel {

void PopoverVisibilityService::setIsVisible(bool value) {
    // The mirror first, so an observer that asks the loop for a tick finds it watched.
    mirror_.store(value || isStatsWindowVisible_.get(), std::memory_order_release);
    isVisible_.set(value);
}

void PopoverVisibilityService::setIsStatsWindowVisible(bool value) {
    mirror_.store(isVisible_.get() || value, std::memory_order_release);
    isStatsWindowVisible_.set(value);
}

void PopoverVisibilityService::popoverDidAppear() {
    if (isVisible()) return;
    setIsVisible(true);
    // Copies: a hook may install another hook while it runs.
    if (auto hook = onBecameVisible) hook();
    if (auto hook = onBecameVisibleSecondary) hook();
}

void PopoverVisibilityService::popoverDidDisappear() {
    if (!isVisible()) return;
    setIsVisible(false);
    if (auto hook = onBecameHidden) hook();
}

} // namespace vantorel
