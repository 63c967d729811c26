/*
 * Sets up the program's windows: a stats scene and a settings scene that share one DockPresence,
 * plus a tray scene that opens windows by identifier through openWindow. environment_ is filled
 * from the app first, because each scene's content lambda installs it on the window it makes, and
 * makeSettingsView reads from it. The stats window's methodology links go through the tray's
 * navigation. The settings window comes from the supplied hook when there is one, else from
 * makeSettingsView.
 */
#include "desktop/shell/AppScenes.h"

#include <QCoreApplication>

#include "core/support/Clock.h"
#include "core/support/Log.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "desktop/settings/MethodologyView.h"
#include "desktop/settings/SettingsView.h"
#include "desktop/shell/DockPresence.h"
#include "desktop/shell/StatsWindowHost.h"
#include "desktop/shell/TrayScene.h"
#include "desktop/shell/VantorelApp.h"
#include "desktop/shell/WindowScene.h"
#include "desktop/stats/StatsWindow.h"

namespace vantorel {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

} // namespace

AppScenes::AppScenes(VantorelApp& app, Hooks hooks) : presence_(std::make_unique<DockPresence>()) {
    environment_.announcements = &app.announcementService();
    environment_.liveSample = &app.liveSampleService();
    environment_.settings = &app.settings();
    environment_.updates = app.updateService();
    environment_.funnel = &app.funnel();
    environment_.analyticsConsent = &app.analyticsConsent();
    // Read once here; every settings view made later uses this copy.
    environment_.socCountersMeasured = SharedEnvironment::measured(app.socCounters());

    stats_ = std::make_unique<WindowScene>(
        WindowScene::Declaration{
            .identifier = statsWindowID,
            .title = text(Strings::statsWindowTitle()),
            .defaultSize = QSize(720, 800),
            .content =
                [this, &app] {
                    // tray_ is only read when a topic is opened, not when this lambda is stored;
                    // the tray is created at the end of the constructor.
                    QWidget* window = StatsWindowHost::makeWindow(
                        {app.contentViewModel(), app.liveSampleService(), app.mainExecutor(), SystemClock::shared(),
                         [this](MethodologyTopic topic) { tray_->navigation().openMethodology(topic); }});
                    SharedEnvironment::install(*window, environment_);
                    return window;
                }},
        *presence_);
    settings_ = std::make_unique<WindowScene>(
        WindowScene::Declaration{.identifier = settingsWindowID,
                                 .title = text(Strings::settingsWindowTitle()),
                                 .content =
                                     [this, &app, make = std::move(hooks.settingsView),
                                      build = hooks.buildVersion] {
                                         // An empty hook falls back to the built-in settings view.
                                         QWidget* window = make ? make() : makeSettingsView(app, build);
                                         SharedEnvironment::install(*window, environment_);
                                         return window;
                                     }},
        *presence_);
    tray_ = std::make_unique<TrayScene>(
        app, *presence_, [this](const std::string& id) { openWindow(id); }, environment_);
}

AppScenes::~AppScenes() = default;

QWidget* AppScenes::makeSettingsView(VantorelApp& app, const std::optional<std::string>& buildVersion) {
    SettingsView::Hooks hooks;
    // The window scene counts the window for the presence; the view adds nothing.
    const bool measured = environment_.socCountersMeasured;
    // measured is copied into the lambda, so each page uses the value taken when its settings view
    // was made.
    hooks.methodologyPage = [measured](std::optional<MethodologyTopic> topic) -> QWidget* {
        return new MethodologyView(topic, measured);
    };
    // A page that is not a MethodologyView is left alone.
    hooks.openTopic = [](QWidget* page, MethodologyTopic topic) {
        if (auto* view = qobject_cast<MethodologyView*>(page)) view->openTopic(topic);
    };
    const std::string version = QCoreApplication::applicationVersion().toStdString();
    hooks.general = {.updates = environment_.updates,
                     .analyticsConsent = environment_.analyticsConsent,
                     .launchAtLogin = launchAtLogin_ ? &*launchAtLogin_ : nullptr,
                     .shortVersion = version.empty() ? std::nullopt : std::optional(version),
                     .buildVersion = buildVersion};
    hooks.notifications = {.notifications = &app.notificationCenter(),
                           .links = &app.contentViewModel().systemLinks()};
    return new SettingsView(app.contentViewModel(), app.settings(), std::move(hooks));
}

void AppScenes::openWindow(const std::string& identifier) {
    // Matches the identifier against the two scenes and opens the first match; an unknown
    // identifier falls through to the warning.
    for (WindowScene* scene : {stats_.get(), settings_.get()}) {
        if (scene->identifier() == identifier) {
            scene->open();
            return;
        }
    }
    logger("AppScenes")->warn("no window {}", identifier);
}

} // namespace vantorel
