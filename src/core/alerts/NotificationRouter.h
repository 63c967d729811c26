#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/analysis/SessionGap.h"
#include "core/support/Observable.h"
#include "core/support/Uuid.h"

namespace vantorel {

// The route a tapped notification asks for: the statistics window on an
// application, or on a night, or the quit its Quit started where the user
// sees it. The shell's route handler takes it and clears it.
class NotificationRouter {
public:
    struct Route {
        // Fresh for every request, so two taps for one target are two routes.
        Uuid id;
        std::optional<std::string> appID; // application group identifier
        std::optional<SessionGap> nightGap;
        bool quitFlow = false; // the quit screen, not the statistics window
        bool operator==(const Route&) const = default;
    };

    NotificationRouter() = default;
    NotificationRouter(const NotificationRouter&) = delete;
    NotificationRouter& operator=(const NotificationRouter&) = delete;

    std::optional<Route> route() const { return route_.get(); }
    void openStats(std::optional<std::string> appID);
    void openNight(const SessionGap& gap);
    void showQuitFlow();
    void clear() { route_.set(std::nullopt); }

    // Observers hear only of a different route.
    [[nodiscard]] Subscription observeRoute(std::function<void(const std::optional<Route>&)> cb) {
        return route_.subscribe(std::move(cb));
    }

private:
    Observable<std::optional<Route>> route_;
};

} // namespace vantorel
