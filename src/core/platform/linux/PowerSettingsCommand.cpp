/*
 * Picks a program that opens the desktop's power settings. find first tries table entries whose
 * desktop name appears in the colon-separated desktop list and whose program is an executable
 * regular file below binRoot. Failing that, it takes the first installed entry in table order, and
 * otherwise gives nullopt. forThisDesktop feeds it XDG_CURRENT_DESKTOP.
 */
#include "core/platform/linux/PowerSettingsCommand.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace vantorel {
namespace {

struct Panel {
    std::string_view desktop; // a name of XDG_CURRENT_DESKTOP
    std::string_view program;
    std::string_view argument;
};

// Table order is also the preference order when no entry matches the desktop.
constexpr std::array<Panel, 4> kPanels{{
    {"GNOME", "/usr/bin/gnome-control-center", "power"},
    {"KDE", "/usr/bin/systemsettings", "kcm_powerdevilprofilesconfig"},
    {"XFCE", "/usr/bin/xfce4-power-manager-settings", ""},
    {"MATE", "/usr/bin/mate-power-preferences", ""},
}};

bool namesDesktop(std::string_view list, std::string_view desktop) {
    // A colon-separated list such as "ubuntu:GNOME".
    while (!list.empty()) {
        const auto colon = list.find(':');
        // For list "a:b" and desktop "b": "a" fails, the prefix "a:" is dropped, and "b" matches.
        // An empty list never matches.
        if (list.substr(0, colon) == desktop) return true;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

bool isExecutable(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload keeps a missing path from throwing, and access then checks execute
    // permission.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

PowerSettingsCommand commandOf(const Panel& panel) {
    PowerSettingsCommand command{std::string(panel.program), {}};
    if (!panel.argument.empty()) command.arguments.emplace_back(panel.argument);
    return command;
}

} // namespace

std::optional<PowerSettingsCommand> PowerSettingsCommand::find(const std::string& currentDesktop,
                                                               const std::filesystem::path& binRoot) {
    const auto installed = [&](const Panel& panel) {
        // relative_path drops the leading '/', so the program path is joined below binRoot instead
        // of replacing it.
        return isExecutable(binRoot / std::filesystem::path(panel.program).relative_path());
    };
    for (const auto& panel : kPanels) {
        if (namesDesktop(currentDesktop, panel.desktop) && installed(panel)) return commandOf(panel);
    }
    for (const auto& panel : kPanels) {
        if (installed(panel)) return commandOf(panel);
    }
    return std::nullopt;
}

std::optional<PowerSettingsCommand> PowerSettingsCommand::forThisDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset variable becomes an empty list, which matches no desktop, so only the
    // installed-program fallback can apply.
    return find(desktop ? desktop : "");
}

} // namespace vantorel
