/*
 * Decides and records notification spacing; a caller checks canNotify or canNotifyApp and, after
 * showing, records with the matching overload.
 */
#include "core/alerts/NotificationPolicy.h"

namespace vantorel {

bool NotificationPolicy::canNotify(Kind, Instant now) const {
    // Example: last at 1000 s and now 2100 s gives 1100 < 1200, so not yet; at 2200 s it may.
    return !lastNotificationAt || now.secondsSince(*lastNotificationAt) >= spacingSeconds;
}

bool NotificationPolicy::canNotifyApp(const std::string& groupID, Instant now) const {
    if (!canNotify(Kind::drain, now)) return false;
    const auto it = lastByApp.find(groupID);
    // A group passes only when the shared spacing has passed as well.
    return it == lastByApp.end() || now.secondsSince(it->second) >= perAppSpacingSeconds;
}

void NotificationPolicy::recordNotification(Kind, Instant now) {
    if (!lastNotificationAt || now > *lastNotificationAt) lastNotificationAt = now;
}

void NotificationPolicy::recordNotification(const std::string& groupID, Instant now) {
    recordNotification(Kind::drain, now);
    lastByApp[groupID] = now;
}

bool NotificationPolicy::shouldNotifyAdapterShort(bool isShort) {
    if (!isShort) {
        notifiedAdapterShortThisStint = false;
        return false;
    }
    if (notifiedAdapterShortThisStint) return false;
    notifiedAdapterShortThisStint = true;
    return true;
}

} // namespace vantorel
