#pragma once

#include "core/alerts/NotificationPolicy.h"

namespace vantorel {

// The usage counts the notifications feed: one more shown or tapped
// notification of a kind. Neither blocks nor fails.
class NotificationFunnel {
public:
    virtual ~NotificationFunnel() = default;
    virtual void noteNotificationShown(NotificationPolicy::Kind kind) = 0;
    virtual void noteNotificationTapped(NotificationPolicy::Kind kind) = 0;
};

} // namespace vantorel
