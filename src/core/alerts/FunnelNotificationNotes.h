/*
 * Adapts NotificationFunnel to FunnelTracker, translating each notification policy kind into the
 * tracker's banner kind before passing shown and tapped notes on.
 */
#pragma once

#include "core/alerts/NotificationFunnel.h"
#include "core/analytics/FunnelTracker.h"

namespace vantorel {

// Hands the notifiers' shown and tapped notes to the funnel.
class FunnelNotificationNotes final : public NotificationFunnel {
public:
    explicit FunnelNotificationNotes(FunnelTracker& funnel) : funnel_(funnel) {}
    void noteNotificationShown(NotificationPolicy::Kind kind) override { funnel_.noteNotificationShown(banner(kind)); }
    void noteNotificationTapped(NotificationPolicy::Kind kind) override { funnel_.noteNotificationTapped(banner(kind)); }

    // Maps each kind one to one; the trailing return only answers a value outside the enumerators,
    // which is counted as drain.
    static BannerKind banner(NotificationPolicy::Kind kind) {
        switch (kind) {
        case NotificationPolicy::Kind::drain: return BannerKind::drain;
        case NotificationPolicy::Kind::adapter: return BannerKind::adapter;
        case NotificationPolicy::Kind::night: return BannerKind::night;
        }
        return BannerKind::drain;
    }

private:
    FunnelTracker& funnel_;
};

} // namespace vantorel
