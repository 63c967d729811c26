#include "desktop/shell/AppScenes.h"

#include "core/support/Clock.h"
#include "core/support/Log.h"
#include "core/text/Strings.h"
#include "desktop/shell/DockPresence.h"
#include "desktop/shell/StatsWindowHost.h"
#include "desktop/shell/TrayScene.h"
#include "desktop/shell/VantorelApp.h"
#include "desktop/shell/WindowScene.h"
#include "desktop/stats/StatsWindow.h"

namespace vantorel {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The settings window while no settings view is connected.
QWidget* emptySettings() {
    auto* window = new QWidget;
    window->setFixedSize(460, 460);
    return window;
}

} // namespace

AppScenes::AppScenes(VantorelApp& app, Hooks hooks) : presence_(std::make_unique<DockPresence>()) {
    environment_.announcements = &app.announcementService();
    environment_.liveSample = &app.liveSampleService();
    environment_.settings = &app.settings();
    environment_.updates = app.updateService();
    environment_.funnel = &app.funnel();
    environment_.analyticsConsent = &app.analyticsConsent();
    environment_.socCountersMeasured = SharedEnvironment::measured(app.socCounters());

    stats_ = std::make_unique<WindowScene>(
        WindowScene::Declaration{
            .identifier = statsWindowID,
            .title = text(Strings::statsWindowTitle()),
            .defaultSize = QSize(720, 800),
            .content =
                [this, &app] {
                    QWidget* window = StatsWindowHost::makeWindow(
                        {app.contentViewModel(), app.liveSampleService(), app.mainExecutor(), SystemClock::shared()});
                    SharedEnvironment::install(*window, environment_);
                    return window;
                }},
        *presence_);
    settings_ = std::make_unique<WindowScene>(
        WindowScene::Declaration{.identifier = settingsWindowID,
                                 .title = text(Strings::settingsWindowTitle()),
                                 .content =
                                     [this, make = std::move(hooks.settingsView)] {
                                         QWidget* window = make ? make() : emptySettings();
                                         SharedEnvironment::install(*window, environment_);
                                         return window;
                                     }},
        *presence_);
    tray_ = std::make_unique<TrayScene>(
        app, *presence_, [this](const std::string& id) { openWindow(id); }, environment_);
}

AppScenes::~AppScenes() = default;

void AppScenes::openWindow(const std::string& identifier) {
    for (WindowScene* scene : {stats_.get(), settings_.get()}) {
        if (scene->identifier() == identifier) {
            scene->open();
            return;
        }
    }
    logger("AppScenes")->warn("no window {}", identifier);
}

} // namespace vantorel
