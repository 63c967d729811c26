#pragma once

#include <memory>

namespace vantorel {

class DockPresence;
class DSAppearance;
class PopoverNavigation;
class PowerProfileMonitor;
class TrayPopover;
class VantorelApp;

// What the user sees of the running application: the tray item with its
// battery picture and the popover it opens over the one content model.
// Built after the application's services, gone before them.
class TrayScene {
public:
    explicit TrayScene(VantorelApp& app);
    ~TrayScene();
    TrayScene(const TrayScene&) = delete;
    TrayScene& operator=(const TrayScene&) = delete;

    TrayPopover& tray() { return *tray_; }

private:
    std::unique_ptr<DSAppearance> appearance_;
    std::unique_ptr<PowerProfileMonitor> powerProfile_;
    std::unique_ptr<DockPresence> dock_;
    std::unique_ptr<PopoverNavigation> navigation_;
    std::unique_ptr<TrayPopover> tray_;
};

} // namespace vantorel
