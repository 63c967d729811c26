#include "desktop/shell/TrayScene.h"

#include "core/support/Clock.h"
#include "core/support/Log.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/platform/PowerProfileMonitor.h"
#include "desktop/popover/PopoverRootView.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/shell/DockPresence.h"
#include "desktop/shell/VantorelApp.h"

namespace vantorel {

TrayScene::TrayScene(VantorelApp& app)
    : appearance_(std::make_unique<DSAppearance>()),
      powerProfile_(std::make_unique<PowerProfileMonitor>()),
      dock_(std::make_unique<DockPresence>()) {
    auto& model = app.contentViewModel();
    tray_ = std::make_unique<TrayPopover>(TrayPopover::Services{app.liveBatteryService(), app.popoverVisibility(),
                                                                app.mainExecutor(), SystemClock::shared(),
                                                                *appearance_, powerProfile_.get(), app.hasBattery()});
    navigation_ = std::make_unique<PopoverNavigation>(
        model, PopoverNavigation::Actions{
                   .writeStatsNavigation = [](const PopoverNavigation::StatsRequest&) {},
                   .prepareForWindow = [this] { dock_->prepareForWindow(); },
                   // The statistics and settings windows are not part of this build yet.
                   .openWindow = [](const std::string& id) { logger("TrayScene")->info("no {} window yet", id); },
                   .activate = [] {}});
    MainScreen::Services services;
    services.liveSample = &app.liveSampleService();
    services.announcements = &app.announcementService();
    services.quitFlow = [&model] { return model.quitFlow(); };
    services.quitActions.dismissQuitFlow = [&model] { model.dismissQuitFlow(); };
    services.quitActions.revealApp = [&model](const std::string& name) { model.revealApp(name); };
    services.quitActions.forceQuit = [&model](const std::string& name) { model.quitGroupNamed(name, true); };
    services.quitActions.confirmSignalQuit = [&model] { model.confirmSignalQuit(); };
    services.quitActions.cancelSignalQuit = [&model] { model.cancelSignalQuit(); };
    services.share = [&model] { model.share(); };
    tray_->popover().setContent(new PopoverRootView(model, *navigation_, std::move(services)));
    tray_->show();
}

TrayScene::~TrayScene() = default;

} // namespace vantorel
