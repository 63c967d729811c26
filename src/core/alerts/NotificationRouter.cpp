#include "core/alerts/NotificationRouter.h"

namespace vantorel {

void NotificationRouter::openStats(std::optional<std::string> appID) {
    route_.set(Route{Uuid::random(), std::move(appID), std::nullopt});
}

void NotificationRouter::openNight(const SessionGap& gap) {
    route_.set(Route{Uuid::random(), std::nullopt, gap});
}

Subscription NotificationRouter::installHandler(std::function<void(const std::optional<Route>&)> cb) {
    auto subscription = route_.subscribe(cb);
    if (const auto pending = route_.get()) cb(pending);
    return subscription;
}

} // namespace vantorel
