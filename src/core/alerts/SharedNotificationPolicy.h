/*
 * Wraps the one NotificationPolicy in a mutex, so checks, records and the adapter-short query can
 * come from several threads. Each call holds the lock only for its own duration. A caller that
 * checks and then records can therefore interleave with another caller doing the same.
 */
#pragma once

#include <mutex>
#include <string>

#include "core/alerts/NotificationPolicy.h"

namespace vantorel {

// The one notification policy of the process, behind its own lock. A check
// and its record are separate calls; nothing is reserved between them.
class SharedNotificationPolicy {
public:
    using Kind = NotificationPolicy::Kind;

    SharedNotificationPolicy() = default;
    SharedNotificationPolicy(const SharedNotificationPolicy&) = delete;
    // Copying is deleted so that one instance holds the process's state.
    SharedNotificationPolicy& operator=(const SharedNotificationPolicy&) = delete;

    bool canNotify(Kind kind, Instant now) const {
        std::lock_guard lock(mutex_);
        return policy_.canNotify(kind, now);
    }
    bool canNotifyApp(const std::string& groupID, Instant now) const {
        std::lock_guard lock(mutex_);
        return policy_.canNotifyApp(groupID, now);
    }
    void recordNotification(Kind kind, Instant now) {
        std::lock_guard lock(mutex_);
        policy_.recordNotification(kind, now);
    }
    void recordNotification(const std::string& groupID, Instant now) {
        std::lock_guard lock(mutex_);
        policy_.recordNotification(groupID, now);
    }
    bool shouldNotifyAdapterShort(bool isShort) {
        std::lock_guard lock(mutex_);
        return policy_.shouldNotifyAdapterShort(isShort);
    }
    // Returns by value under the lock, so later calls do not change the result.
    NotificationPolicy policy() const {
        std::lock_guard lock(mutex_);
        return policy_;
    }

private:
    // Mutable so that the const checks can still lock.
    mutable std::mutex mutex_;
    NotificationPolicy policy_;
};

} // namespace vantorel
