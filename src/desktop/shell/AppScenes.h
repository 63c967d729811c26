#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/LaunchAtLogin.h"

#include "desktop/shell/SharedEnvironment.h"

namespace vantorel {

class DockPresence;
class TrayScene;
class VantorelApp;
class WindowScene;

// The program's three scenes over the one content model: the tray item with
// its popover, the statistics window ("stats") and the settings window
// ("settings"), each given the same shared environment. Built after the
// services, gone before them. Main thread only.
class AppScenes {
public:
    static constexpr const char* statsWindowID = "stats";
    static constexpr const char* settingsWindowID = "settings";

    struct Hooks {
        // The settings window's content; none: the program's settings view.
        std::function<QWidget*()> settingsView;
        // The build shown beside the version; none: "—".
        std::optional<std::string> buildVersion;
    };

    explicit AppScenes(VantorelApp& app, Hooks hooks = {});
    ~AppScenes();
    AppScenes(const AppScenes&) = delete;
    AppScenes& operator=(const AppScenes&) = delete;

    // Opens the window of that identifier, or brings the open one back. The
    // callers write the navigation first, prepare the presence before and
    // activate the program after.
    void openWindow(const std::string& identifier);

    TrayScene& tray() { return *tray_; }
    WindowScene& stats() { return *stats_; }
    WindowScene& settings() { return *settings_; }
    DockPresence& presence() { return *presence_; }
    const SharedEnvironment& environment() const { return environment_; }

private:
    QWidget* makeSettingsView(VantorelApp& app, const std::optional<std::string>& buildVersion);

    SharedEnvironment environment_;
    // The autostart entry of this executable; none without a home folder.
    std::optional<LaunchAtLogin> launchAtLogin_ = LaunchAtLogin::forThisProgram();
    std::unique_ptr<DockPresence> presence_;
    std::unique_ptr<WindowScene> stats_;
    std::unique_ptr<WindowScene> settings_;
    std::unique_ptr<TrayScene> tray_;
};

} // namespace vantorel
