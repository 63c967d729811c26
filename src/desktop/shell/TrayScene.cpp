/*
 * Builds the tray part of the program: an appearance that follows the desktop's colour scheme, the
 * tray item with its popover, the popover navigation, the popover's root view and menu, and the
 * notification route handler. Popover navigation writes the statistics navigation and opens
 * windows through the dock presence in the order prepare, open, activate. PopoverWatcher reports
 * the popover's showing and hiding to the popover visibility and alert services. The constructor
 * builds these pieces in dependency order and shows the tray item last.
 */
#include "desktop/shell/TrayScene.h"

#include <QEvent>

#include "core/alerts/AlertService.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/support/Clock.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/StatsNavigation.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/platform/PortalColorScheme.h"
#include "desktop/platform/PowerProfileMonitor.h"
#include "desktop/popover/GearMenu.h"
#include "desktop/popover/PopoverRootView.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayItem.h"
#include "desktop/popover/TrayPopover.h"
#include "desktop/shell/DockPresence.h"
#include "desktop/shell/NotificationRouteHandler.h"
#include "desktop/shell/SharedEnvironment.h"
#include "desktop/shell/VantorelApp.h"

namespace vantorel {

namespace {

StatsTab statsTab(PopoverNavigation::StatsPage page) {
    switch (page) {
    case PopoverNavigation::StatsPage::session: return StatsTab{StatsTab::session};
    case PopoverNavigation::StatsPage::history: return StatsTab{StatsTab::history};
    case PopoverNavigation::StatsPage::battery: return StatsTab{StatsTab::battery};
    }
    // Reached only for a value outside the listed pages; it falls back to the entry tab.
    return StatsTab::entry();
}

// Hands the popover's showing and hiding to the scene before the popover's
// own handlers run, so the scene's order holds and the popover's own report
// is the repeat that changes nothing.
class PopoverWatcher final : public QObject {
public:
    // The watcher is the popover's child and so is destroyed with it; Qt event filters run before
    // the popover's own event handling.
    PopoverWatcher(QWidget& popover, TrayScene& scene) : QObject(&popover), scene_(scene) {
        popover.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) scene_.popoverAppeared();
        if (event->type() == QEvent::Hide) scene_.popoverDisappeared();
        // Events are never consumed, so the popover still sees its Show and Hide.
        return false;
    }

private:
    TrayScene& scene_;
};

} // namespace

TrayScene::TrayScene(VantorelApp& app, DockPresence& presence, OpenWindow openWindow,
                     const SharedEnvironment& environment)
    : app_(app), appearance_(std::make_unique<DSAppearance>()),
      colorScheme_(std::make_unique<PortalColorScheme>(app.sessionBus())),
      powerProfile_(std::make_unique<PowerProfileMonitor>()) {
    // The desktop's light or dark choice, live; without a portal the palette decides.
    QObject::connect(colorScheme_.get(), &PortalColorScheme::schemeChanged, appearance_.get(), [this] {
        const auto scheme = colorScheme_->scheme();
        // No reported scheme passes nullopt, leaving the choice to the palette; dark gives true,
        // any other scheme false.
        appearance_->setPreferredDark(scheme ? std::optional(*scheme == PortalColorScheme::Scheme::dark)
                                             : std::nullopt);
    });
    auto& model = app.contentViewModel();
    // The services refer to appearance_ and powerProfile_, which the initializer list has already
    // built.
    tray_ = std::make_unique<TrayPopover>(TrayPopover::Services{app.liveBatteryService(), app.popoverVisibility(),
                                                                app.mainExecutor(), SystemClock::shared(),
                                                                *appearance_, powerProfile_.get(), app.hasBattery(),
                                                                TrayItem::Options{.bus = app.sessionBus()}});
    navigation_ = std::make_unique<PopoverNavigation>(
        model, PopoverNavigation::Actions{
                   // Nothing chosen on an earlier visit survives a new way in from the popover.
                   .writeStatsNavigation =
                       [&model](const PopoverNavigation::StatsRequest& request) {
                           // Reset first, so a session or tab chosen earlier does not mix with
                           // this request.
                           model.resetStatsNavigation();
                           auto& nav = model.navigation();
                           nav.setSelectedAppID(request.appID);
                           nav.selectedSessionID().set(request.sessionID);
                           nav.statsTab().set(statsTab(request.tab));
                           // A night is requested only when the request carries one.
                           if (request.night) model.requestNight(*request.night);
                       },
                   .prepareForWindow = [&presence] { presence.prepareForWindow(); },
                   .openWindow = openWindow,
                   .activate = [&presence] { presence.activateApplication(); }});
    MainScreen::Services services;
    services.liveSample = &app.liveSampleService();
    services.announcements = &app.announcementService();
    MainScreen::showQuitsOf(model, services);
    services.share = [&model] { model.share(); };
    // navigation_ must already exist, since the root view takes it by reference.
    tray_->popover().setContent(new PopoverRootView(model, *navigation_, std::move(services)));
    // The right click offers what the gear offers.
    tray_->item().setMenu(GearMenu::entries({.openSettings = [this] { navigation_->openSettings(); }}));
    // Widgets inside the popover find the services through SharedEnvironment::of.
    SharedEnvironment::install(tray_->popover(), environment);
    new PopoverWatcher(tray_->popover(), *this);

    // Built after the popover and navigation, because a route already waiting is delivered from
    // its constructor; showQuitFlow reaches tray_ through this scene.
    routes_ = std::make_unique<NotificationRouteHandler>(
        app.notificationRouter(), presence,
        NotificationRouteHandler::Targets{
            .selectApplication =
                [&model](const std::optional<std::string>& appID) {
                    model.navigation().setSelectedAppID(appID);
                    // An application opened from a notification always starts on the entry tab.
                    model.navigation().statsTab().set(StatsTab::entry());
                },
            .requestNight = [&model](const SessionGap& gap) { model.requestNight(gap); },
            .openWindow = std::move(openWindow),
            .showQuitFlow = [this] { showPopoverOrWindow(); }},
        app.mainExecutor());
    // Shown last, after every handler is connected.
    tray_->show();
}

TrayScene::~TrayScene() = default;

void TrayScene::popoverAppeared() {
    app_.popoverVisibility().popoverDidAppear();
    // Opening the popover counts as seeing the pending alerts.
    app_.alertService().acknowledge();
}

void TrayScene::popoverDisappeared() { app_.popoverVisibility().popoverDidDisappear(); }

void TrayScene::showPopoverOrWindow() { tray_->showPopoverOrWindow(); }

} // namespace vantorel
