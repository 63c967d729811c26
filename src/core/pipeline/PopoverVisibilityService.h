#pragma once

#include <atomic>
#include <functional>

#include "core/pipeline/PopoverVisibilityProtocol.h"
#include "core/support/Observable.h"

namespace vantorel {

// Whether the popover and the statistics window are visible. The flags, the
// hooks and the appearance calls belong to the main thread; whether either is
// visible is mirrored for the measuring loop's thread.
class PopoverVisibilityService final : public PopoverVisibilityProtocol {
public:
    PopoverVisibilityService() = default;
    PopoverVisibilityService(const PopoverVisibilityService&) = delete;
    PopoverVisibilityService& operator=(const PopoverVisibilityService&) = delete;

    bool isVisible() const { return isVisible_.get(); }
    bool isStatsWindowVisible() const { return isStatsWindowVisible_.get(); }
    // Observers hear only of a change; the mirror follows every assignment.
    void setIsVisible(bool value);
    void setIsStatsWindowVisible(bool value);
    [[nodiscard]] Subscription observeIsVisible(std::function<void(const bool&)> cb) {
        return isVisible_.subscribe(std::move(cb));
    }
    [[nodiscard]] Subscription observeIsStatsWindowVisible(std::function<void(const bool&)> cb) {
        return isStatsWindowVisible_.subscribe(std::move(cb));
    }

    // The popover or the statistics window is visible; safe from any thread.
    bool isWatchedFromAnyThread() const { return mirror_.load(std::memory_order_acquire); }

    // From the tray scene. A repeated call changes nothing and calls no hook.
    void popoverDidAppear();
    void popoverDidDisappear();

    // Assigning replaces the previous hook. Each owner holds itself weakly in it.
    std::function<void()> onBecameVisible;
    std::function<void()> onBecameVisibleSecondary;
    std::function<void()> onBecameHidden;

    bool mirror() const override { return isWatchedFromAnyThread(); }
    void setOnBecameVisibleSecondary(std::function<void()> callback) override {
        onBecameVisibleSecondary = std::move(callback);
    }

private:
    Observable<bool> isVisible_{false};
    Observable<bool> isStatsWindowVisible_{false};
    std::atomic<bool> mirror_{false};
};

} // namespace vantorel
