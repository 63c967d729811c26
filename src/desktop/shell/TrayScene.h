#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vantorel {

class DockPresence;
class DSAppearance;
class NotificationRouteHandler;
class PopoverNavigation;
class PortalColorScheme;
class PowerProfileMonitor;
class TrayPopover;
class VantorelApp;
struct SharedEnvironment;

// The tray item with its battery picture and the popover it opens over the
// one content model. The item lives as long as the program, so the routes of
// tapped notifications are handled here, popover open or not. Built after
// the application's services, gone before them.
class TrayScene {
public:
    // Opens the window of that identifier ("stats", "settings"), or brings it back.
    using OpenWindow = std::function<void(const std::string& identifier)>;

    TrayScene(VantorelApp& app, DockPresence& presence, OpenWindow openWindow, const SharedEnvironment& environment);
    ~TrayScene();
    TrayScene(const TrayScene&) = delete;
    TrayScene& operator=(const TrayScene&) = delete;

    TrayPopover& tray() { return *tray_; }
    PopoverNavigation& navigation() { return *navigation_; }

    // The popover came on screen: the visibility service first (a repeat
    // changes nothing), then the alert shown now counts as seen.
    void popoverAppeared();
    // The popover left the screen.
    void popoverDisappeared();
    // Brings the figures to the user without a click on the icon (a second
    // launch, a notification): the popover next to the icon where a tray
    // shows it, else the program's window.
    void showPopoverOrWindow();

private:
    VantorelApp& app_;
    std::unique_ptr<DSAppearance> appearance_;
    std::unique_ptr<PortalColorScheme> colorScheme_;
    std::unique_ptr<PowerProfileMonitor> powerProfile_;
    std::unique_ptr<PopoverNavigation> navigation_;
    std::unique_ptr<TrayPopover> tray_;
    std::unique_ptr<NotificationRouteHandler> routes_;
};

} // namespace vantorel
