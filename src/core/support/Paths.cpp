/*
 * Resolves the application's folders from the XDG variables, falling back to the home directory,
 * and takes the per-user instance lock. absoluteEnv filters every variable so that only absolute
 * values count. Only the runtime folder fallback checks the ownership and permissions of a shared
 * /tmp folder before using it.
 */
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

#include "core/support/PrivateFiles.h"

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
    // With HOME unset or relative, the password entry of the real user id is used, then /tmp.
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
    return privateRuntimeDir(std::filesystem::path("/tmp") / ("vantorel-" + std::to_string(getuid())),
                             absoluteEnv("XDG_CACHE_HOME").value_or(home() / ".cache") / "Vantorel");
}

std::filesystem::path Paths::privateRuntimeDir(const std::filesystem::path& shared,
                                               const std::filesystem::path& fallback) {
    ::mkdir(shared.c_str(), 0700);
    struct stat st {};
    // lstat makes a symlink at the path fail S_ISDIR; mode & 077 requires no group or other
    // permission bits.
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) == 0)
        return shared;
    PrivateFiles::folder(fallback);
    return fallback;
}

std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path& file, std::string* why) {
    // O_NOFOLLOW refuses a symlink at the lock path; O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (why) *why = "cannot create the lock file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved because close may overwrite it.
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
    // Closing the descriptor releases the flock; a moved-from lock holds -1 and closes nothing.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace vantorel
