#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The desktop's power settings panel as one fixed program and its arguments,
// to start without a shell. Only programs from a built-in list are offered;
// the desktop named in XDG_CURRENT_DESKTOP decides which comes first.
struct PowerSettingsCommand {
    std::string program; // absolute path
    std::vector<std::string> arguments;

    bool operator==(const PowerSettingsCommand&) const = default;

    // The first installed panel, or none. `binRoot` stands for "/" in tests.
    static std::optional<PowerSettingsCommand> find(const std::string& currentDesktop,
                                                    const std::filesystem::path& binRoot = "/");
    // From the environment's XDG_CURRENT_DESKTOP.
    static std::optional<PowerSettingsCommand> forThisDesktop();
};

} // namespace vantorel
