/*
 * Holds one directory descriptor, opened at construction, and answers every query with the *at
 * calls relative to it. When that open failed, each method returns false, an empty list or
 * nothing. Reads use fstat to refuse anything but regular files, then grow a buffer up to cap + 1
 * bytes, so a file longer than cap can be told apart from one exactly cap bytes long. Directory
 * listings wrap a second descriptor in a DIR stream, which closedir releases.
 */
#include "core/platform/linux/RootDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace vantorel {

RootDir::RootDir(std::filesystem::path root) : root_(std::move(root)) {
    // On failure fd_ stays -1 and no error is kept, so callers learn of it through isOpen.
    fd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

RootDir::~RootDir() {
    if (fd_ >= 0) ::close(fd_);
}

bool RootDir::read(const std::string& relative, std::string& out, std::size_t cap) const {
    if (fd_ < 0) return false;
    // O_NONBLOCK keeps an open of a FIFO or device from hanging before fstat rejects it. O_NOCTTY
    // keeps a terminal from becoming the controlling terminal.
    const int fd = ::openat(fd_, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Kernel files report size 0; read in steps until end of file.
    out.resize(std::min<std::size_t>(cap + 1, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 1024));
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        if (used == out.size()) {
            // Once the buffer holds cap + 1 bytes, the file is known to be longer than cap, and
            // the check after the loop returns false.
            if (out.size() > cap) break;
            out.resize(std::min(out.size() * 2, cap + 1));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            // A read interrupted by a signal is retried. Any other error fails the whole read.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        used += static_cast<std::size_t>(n);
        // A short read ends the file: true of regular files and of the
        // kernel's generated files, which fill the buffer when they can.
        if (used < out.size()) break;
    }
    ::close(fd);
    if (!ok || used > cap) return false;
    out.resize(used);
    return true;
}

std::optional<std::string> RootDir::read(const std::string& relative, std::size_t cap) const {
    std::string out;
    if (!read(relative, out, cap)) return std::nullopt;
    return out;
}

std::optional<std::string> RootDir::readLink(const std::string& relative) const {
    if (fd_ < 0) return std::nullopt;
    char buf[4096];
    const ssize_t n = ::readlinkat(fd_, relative.c_str(), buf, sizeof buf);
    // A result that fills all 4096 bytes may be truncated, so it counts as a failure, as do an
    // empty or failed readlinkat.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

bool RootDir::exists(const std::string& relative) const {
    struct stat st{};
    return fd_ >= 0 && ::fstatat(fd_, relative.c_str(), &st, 0) == 0;
}

bool RootDir::isDirectory(const std::string& relative) const {
    struct stat st{};
    return fd_ >= 0 && ::fstatat(fd_, relative.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> RootDir::list(const std::string& relative) const { return listEntries(relative, false); }

std::vector<std::string> RootDir::listDirectories(const std::string& relative) const {
    return listEntries(relative, true);
}

std::vector<std::string> RootDir::listEntries(const std::string& relative, bool directoriesOnly) const {
    std::vector<std::string> names;
    if (fd_ < 0) return names;
    const int fd = ::openat(fd_, relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (directoriesOnly) {
            bool isDir = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN) {
                struct stat st{};
                // Some file systems leave d_type unknown. fstatat through the listed directory's
                // descriptor then decides, and it follows symlinks, so a link to a directory is
                // kept.
                isDir = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            if (!isDir) continue;
        }
        names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::uint64_t> RootDir::inode(const std::string& relative) const {
    struct stat st{};
    if (fd_ < 0 || ::fstatat(fd_, relative.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_ino);
}

std::optional<std::int64_t> RootDir::size(const std::string& relative) const {
    struct stat st{};
    if (fd_ < 0 || ::fstatat(fd_, relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool RootDir::isProcfs() const {
    struct statfs fs{};
    return fd_ >= 0 && ::fstatfs(fd_, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::optional<std::int64_t> RootDir::birthNS(const std::string& relative) const {
    if (fd_ < 0) return std::nullopt;
    struct statx sx{};
    if (::statx(fd_, relative.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) != 0) return std::nullopt;
    // For example, 2 s and 5 ns become 2000000005.
    const auto& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::vector<std::int32_t> RootDir::numericEntries(const std::string& relative) const {
    std::vector<std::int32_t> out;
    if (fd_ < 0) return out;
    const int fd = ::openat(fd_, relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        // Names not starting with a digit, including "." and "..", are skipped at once. from_chars
        // then rejects names like "12a" and values beyond int32.
        if (name[0] < '0' || name[0] > '9') continue;
        std::int32_t pid = 0;
        const auto len = std::char_traits<char>::length(name);
        const auto [end, ec] = std::from_chars(name, name + len, pid);
        if (ec == std::errc() && end == name + len) out.push_back(pid);
    }
    ::closedir(dir);
    return out;
}

} // namespace vantorel
