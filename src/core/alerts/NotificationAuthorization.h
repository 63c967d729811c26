#pragma once

#include <functional>

#include "core/alerts/NotificationCenter.h"
#include "core/analytics/NotifyAuth.h"

namespace vantorel {

// The user's notification permission, asked of the notification centre
// afresh at every call; the answer arrives through `reply` once the centre
// has answered, and nothing waits for it.
struct NotificationAuthorization {
    // True unless the permission is denied; an undecided one counts as allowed.
    static bool allows(NotificationCenter::Authorization status);
    // Authorised, provisional and ephemeral are granted; denied is denied;
    // anything else is unknown.
    static NotifyAuth stage(NotificationCenter::Authorization status);

    static void isAllowed(NotificationCenter& center, std::function<void(bool)> reply);
    static void stage(NotificationCenter& center, std::function<void(NotifyAuth)> reply);
};

} // namespace vantorel
