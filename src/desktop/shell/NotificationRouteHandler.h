#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/alerts/NotificationRouter.h"
#include "core/analysis/SessionGap.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "desktop/shell/DockPresence.h"

namespace vantorel {

// Turns the route of a tapped notification into navigation: the statistics
// window on an application or on a night, or the quit screen. Lives as long as the process; each
// route is handled once, then cleared.
class NotificationRouteHandler {
public:
    static constexpr const char* statsWindowID = "stats";

    // What the handler drives; the content view model and the scenes provide them.
    struct Targets {
        // Select the application (none: no application) and enter the statistics window on its first tab.
        std::function<void(const std::optional<std::string>& appID)> selectApplication;
        // Make the gap the pending night, shown once it can be summarised.
        std::function<void(const SessionGap& gap)> requestNight;
        // Open the window of that identifier, or bring it back when open.
        std::function<void(const std::string& windowID)> openWindow;
        // Show the quit screen where the user sees it.
        std::function<void()> showQuitFlow;
    };

    // Routes are handled on `main`. A route already waiting is handled once, here.
    NotificationRouteHandler(NotificationRouter& router, DockPresence& presence, Targets targets, Executor& main);
    NotificationRouteHandler(const NotificationRouteHandler&) = delete;
    NotificationRouteHandler& operator=(const NotificationRouteHandler&) = delete;

private:
    void handle(const NotificationRouter::Route& route);

    NotificationRouter& router_;
    DockPresence& presence_;
    Targets targets_;
    Executor& main_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Subscription subscription_;
};

} // namespace vantorel
