#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vantorel {

// The account that owns the graphical session the program is shown on, read
// from where its display lives: the Wayland socket, the X server's socket
// (when the server runs as its user) or the X authority file. Lets a program
// started by another account (root, through sudo) tell the desktop's user.
struct GraphicalSessionOwner {
    // The variables that name the display, and where X servers keep their sockets.
    struct Environment {
        std::optional<std::string> waylandDisplay{};
        std::optional<std::string> runtimeDir{};
        std::optional<std::string> display{};
        std::optional<std::string> xauthority{};
        std::filesystem::path x11SocketDir = "/tmp/.X11-unix";

        // This process's own environment.
        static Environment current();
    };

    // Absent when no display is named or nothing names its owner.
    static std::optional<uid_t> find(const Environment& environment);
};

} // namespace vantorel
