/*
 * Watches the notification router's current route and turns each one into navigation calls on the
 * targets and the dock presence, then clears it. Every delivery is posted to the main executor and
 * checked again when it runs, so only the route that is still current at that moment is handled.
 */
#include "desktop/shell/NotificationRouteHandler.h"

namespace vantorel {

NotificationRouteHandler::NotificationRouteHandler(NotificationRouter& router, DockPresence& presence,
                                                   Targets targets, Executor& main)
    : router_(router), presence_(presence), targets_(std::move(targets)), main_(main) {
    // A weak copy of alive_: posted tasks find it expired once the handler is destroyed and do
    // nothing.
    std::weak_ptr<bool> weak = alive_;
    auto deliver = [this, weak](const std::optional<NotificationRouter::Route>& route) {
        // An empty route, such as after clear(), posts nothing.
        if (!route) return;
        main_.post([this, weak, route = *route] {
            // Only the route still waiting: a newer one replaced it, or it was handled.
            if (weak.expired() || router_.route() != route) return;
            handle(route);
        });
    };
    subscription_ = router_.observeRoute(deliver);
    // A tap that started the program arrives before the scenes exist.
    deliver(router_.route());
}

void NotificationRouteHandler::handle(const NotificationRouter::Route& route) {
    if (route.quitFlow) {
        if (targets_.showQuitFlow) targets_.showQuitFlow();
    } else if (!route.nightGap) {
        if (targets_.selectApplication) targets_.selectApplication(route.appID);
        // Prepared before opening, so the window's appearance raises it, then activated in case it
        // was already open.
        presence_.prepareForWindow();
        if (targets_.openWindow) targets_.openWindow(statsWindowID);
        presence_.activateApplication();
    } else {
        presence_.prepareForWindow();
        if (targets_.openWindow) targets_.openWindow(statsWindowID);
        presence_.activateApplication();
        // The night is requested only after the statistics window is opening.
        if (targets_.requestNight) targets_.requestNight(*route.nightGap);
    }
    // Cleared in every branch, even when the matching target is empty.
    router_.clear();
}

} // namespace vantorel
