/*
 * Each request sets a route with a fresh random id, so a repeated target still reaches observers.
 */
#include "core/alerts/NotificationRouter.h"

namespace vantorel {

void NotificationRouter::openStats(std::optional<std::string> appID) {
    route_.set(Route{Uuid::random(), std::move(appID), std::nullopt, false});
}

void NotificationRouter::openNight(const SessionGap& gap) {
    route_.set(Route{Uuid::random(), std::nullopt, gap, false});
}

void NotificationRouter::showQuitFlow() { route_.set(Route{Uuid::random(), std::nullopt, std::nullopt, true}); }

} // namespace vantorel
