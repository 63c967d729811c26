/*
 * Finds the command that opens a desktop settings page or a web page for the running desktop, and
 * runs it through the LinkLauncher. The constructor stores the desktop names in order, usually
 * split from an XDG_CURRENT_DESKTOP value by desktopsFrom. command() searches a fixed table of
 * rows, first by desktop name and then among rows valid on any desktop, and keeps only a row whose
 * program the launcher reports as installed. isAvailable and open both go through command(), so a
 * link is offered exactly when it can be launched.
 */
#include "core/viewmodel/SystemLinks.h"

#include <algorithm>

namespace vantorel {

namespace {

// One table row: the link it serves, the desktop name it applies to, the program to run and the
// arguments to pass.
struct Entry {
    SystemLinks::Link link;
    std::string_view desktop; // "" matches every desktop
    std::string_view program;
    std::vector<std::string_view> arguments;
};

// Linux asks no permission for Bluetooth, so there is no privacy page to open.
const std::vector<Entry>& entries() {
    using L = SystemLinks::Link;
    // Built once on first call. No row names bluetoothPrivacySettings, so command() returns
    // nullopt for it on every desktop.
    static const std::vector<Entry> table = {
        {L::batterySettings, "GNOME", "/usr/bin/gnome-control-center", {"power"}},
        {L::batterySettings, "Unity", "/usr/bin/gnome-control-center", {"power"}},
        {L::batterySettings, "Budgie", "/usr/bin/gnome-control-center", {"power"}},
        {L::batterySettings, "KDE", "/usr/bin/systemsettings", {"kcm_powerdevilprofilesconfig"}},
        {L::batterySettings, "X-Cinnamon", "/usr/bin/cinnamon-settings", {"power"}},
        {L::batterySettings, "XFCE", "/usr/bin/xfce4-power-manager-settings", {}},
        {L::batterySettings, "MATE", "/usr/bin/mate-power-preferences", {}},
        {L::notificationSettings, "GNOME", "/usr/bin/gnome-control-center", {"notifications"}},
        {L::notificationSettings, "Unity", "/usr/bin/gnome-control-center", {"notifications"}},
        {L::notificationSettings, "Budgie", "/usr/bin/gnome-control-center", {"notifications"}},
        {L::notificationSettings, "KDE", "/usr/bin/systemsettings", {"kcm_notifications"}},
        {L::notificationSettings, "X-Cinnamon", "/usr/bin/cinnamon-settings", {"notifications"}},
        {L::notificationSettings, "XFCE", "/usr/bin/xfce4-notifyd-config", {}},
        {L::notificationSettings, "MATE", "/usr/bin/mate-notification-properties", {}},
        {L::homePage, "", "/usr/bin/xdg-open", {SystemLinks::homePageAddress}},
        {L::privacyPolicy, "", "/usr/bin/xdg-open", {SystemLinks::privacyPolicyAddress}},
    };
    return table;
}

// ASCII-only lowercasing: 'A' (65) plus 32 gives 'a' (97), and every byte outside A–Z, including
// UTF-8 bytes, passes unchanged, so desktop names compare case-insensitively.
std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

} // namespace

SystemLinks::SystemLinks(LinkLauncher& launcher, std::vector<std::string> desktops)
    : launcher_(launcher), desktops_(std::move(desktops)) {}

// Trace for "ubuntu:GNOME": the first ':' is at 6, giving "ubuntu" and start 7; find then returns
// npos, which is clamped to 12, giving "GNOME" and start 13, which ends the loop. The `<=` lets
// the segment after the last colon be read. Empty segments are skipped, so "::KDE" gives {"KDE"}
// and "" gives {}.
std::vector<std::string> SystemLinks::desktopsFrom(std::string_view xdgCurrentDesktop) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= xdgCurrentDesktop.size()) {
        const auto end = std::min(xdgCurrentDesktop.find(':', start), xdgCurrentDesktop.size());
        if (end > start) out.emplace_back(xdgCurrentDesktop.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// fits accepts a row of the asked link that is either valid on any desktop or names one of
// desktops_. The first pass also requires the row's desktop to equal the current d, so desktops_
// order wins over table order.
std::optional<SystemLinks::Command> SystemLinks::command(Link link) const {
    auto fits = [&](const Entry& e) {
        if (e.link != link) return false;
        if (e.desktop.empty()) return true;
        return std::any_of(desktops_.begin(), desktops_.end(),
                           [&](const std::string& d) { return lowered(d) == lowered(e.desktop); });
    };
    // The desktop's own order decides: "ubuntu:GNOME" looks for ubuntu first.
    for (const auto& d : desktops_)
        for (const auto& e : entries())
            if (fits(e) && lowered(e.desktop) == lowered(d) && launcher_.isInstalled(std::string(e.program)))
                return Command{std::string(e.program), {e.arguments.begin(), e.arguments.end()}};
    // Desktop-independent rows are tried only when no desktop-specific row has an installed
    // program. With an empty desktops_, this pass is the only one that can succeed.
    for (const auto& e : entries())
        if (fits(e) && e.desktop.empty() && launcher_.isInstalled(std::string(e.program)))
            return Command{std::string(e.program), {e.arguments.begin(), e.arguments.end()}};
    // Reached when no row fits or no fitting program is installed.
    return std::nullopt;
}

void SystemLinks::open(Link link) {
    // Does nothing when command() finds nothing, matching isAvailable().
    if (const auto c = command(link)) launcher_.launch(c->program, c->arguments);
}

} // namespace vantorel
