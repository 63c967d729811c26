#include "core/platform/linux/GraphicalSessionOwner.h"

#include <sys/stat.h>

#include <cstdlib>

namespace vantorel {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// The owner of a file of the given type, not following a link.
std::optional<uid_t> ownerOf(const std::filesystem::path& path, mode_t type) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || (st.st_mode & S_IFMT) != type) return std::nullopt;
    return st.st_uid;
}

// ":1", ":1.0", "unix:1": the local server's number; absent for a remote display.
std::optional<std::string> localDisplayNumber(const std::string& display) {
    std::string rest;
    if (display.starts_with(':'))
        rest = display.substr(1);
    else if (display.starts_with("unix:"))
        rest = display.substr(5);
    else
        return std::nullopt;
    rest = rest.substr(0, rest.find('.'));
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return rest;
}

} // namespace

GraphicalSessionOwner::Environment GraphicalSessionOwner::Environment::current() {
    return {.waylandDisplay = variable("WAYLAND_DISPLAY"),
            .runtimeDir = variable("XDG_RUNTIME_DIR"),
            .display = variable("DISPLAY"),
            .xauthority = variable("XAUTHORITY")};
}

std::optional<uid_t> GraphicalSessionOwner::find(const Environment& env) {
    if (env.waylandDisplay) {
        // A relative name lies in the runtime folder, as the compositor made it.
        std::filesystem::path socket(*env.waylandDisplay);
        if (socket.is_relative() && env.runtimeDir) socket = std::filesystem::path(*env.runtimeDir) / socket;
        if (socket.is_absolute())
            if (const auto owner = ownerOf(socket, S_IFSOCK)) return owner;
    }
    if (env.display) {
        // A server running as root says nothing of the session's user.
        if (const auto number = localDisplayNumber(*env.display))
            if (const auto owner = ownerOf(env.x11SocketDir / ("X" + *number), S_IFSOCK); owner && *owner != 0)
                return owner;
        if (env.xauthority && std::filesystem::path(*env.xauthority).is_absolute())
            if (const auto owner = ownerOf(*env.xauthority, S_IFREG)) return owner;
    }
    return std::nullopt;
}

} // namespace vantorel
