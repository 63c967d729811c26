#include "core/alerts/NotificationRouter.h"

namespace vantorel {

void NotificationRouter::openStats(std::optional<std::string> appID) {
    route_.set(Route{Uuid::random(), std::move(appID), std::nullopt});
}

void NotificationRouter::openNight(const SessionGap& gap) {
    route_.set(Route{Uuid::random(), std::nullopt, gap});
}

} // namespace vantorel
