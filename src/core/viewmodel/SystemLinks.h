#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/LinkLauncher.h"

namespace vantorel {

// The links into the desktop's settings and to the application's web pages.
// Each is a fixed command of the running desktop; a link whose desktop has
// no such page, or whose program is not installed, is not offered.
class SystemLinks {
public:
    enum class Link { batterySettings, bluetoothPrivacySettings, homePage, notificationSettings, privacyPolicy };

    struct Command {
        std::string program{}; // absolute path
        std::vector<std::string> arguments{};
        bool operator==(const Command&) const = default;
    };

    static constexpr std::string_view homePageAddress = "https://vantorel.app";
    static constexpr std::string_view privacyPolicyAddress = "https://vantorel.app/privacy";

    // `desktops`: the names of XDG_CURRENT_DESKTOP, in its order.
    SystemLinks(LinkLauncher& launcher, std::vector<std::string> desktops);

    // "ubuntu:GNOME" -> {"ubuntu", "GNOME"}.
    static std::vector<std::string> desktopsFrom(std::string_view xdgCurrentDesktop);

    // The command that opens the link here; absent when the link is not offered.
    std::optional<Command> command(Link link) const;
    bool isAvailable(Link link) const { return command(link).has_value(); }
    // Opens it; nothing happens when it is not offered.
    void open(Link link);

private:
    LinkLauncher& launcher_;
    std::vector<std::string> desktops_;
};

} // namespace vantorel
