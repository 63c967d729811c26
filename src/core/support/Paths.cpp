#include "core/support/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vantorel {
namespace {
// XDG says relative values are invalid and must be ignored.
std::optional<std::filesystem::path> absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v || v[0] != '/') return std::nullopt;
    return std::filesystem::path(v);
}
} // namespace

std::filesystem::path Paths::home() {
    if (auto h = absoluteEnv("HOME")) return *h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::filesystem::path Paths::dataDir() {
    return absoluteEnv("XDG_DATA_HOME").value_or(home() / ".local" / "share") / "Vantorel";
}

std::filesystem::path Paths::configDir() {
    return absoluteEnv("XDG_CONFIG_HOME").value_or(home() / ".config") / "Vantorel";
}

std::filesystem::path Paths::runtimeDir() {
    if (auto r = absoluteEnv("XDG_RUNTIME_DIR")) return *r;
    auto dir = std::filesystem::path("/tmp") / ("vantorel-" + std::to_string(getuid()));
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path& file, std::string* why) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (why) *why = "cannot create the lock file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (why)
            *why = error == EWOULDBLOCK ? "already running for this user (lock " + file.string() + ")"
                                        : "cannot lock " + file.string() + ": " + std::strerror(error);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace vantorel
