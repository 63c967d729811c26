#include "core/platform/linux/OpenFileCache.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vantorel {

namespace {

// Whole-file read from offset 0. A short read ends the file: true of regular
// files and of the kernel's generated files, which fill the buffer when they can.
bool readAll(int fd, std::string& out, std::size_t cap) {
    out.resize(std::min<std::size_t>(cap + 1, 4096));
    std::size_t used = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, out.data() + used, out.size() - used, static_cast<off_t>(used));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        used += static_cast<std::size_t>(n);
        if (used < out.size()) break;
        if (out.size() > cap) return false;
        out.resize(std::min(out.size() * 2, cap + 1));
    }
    if (used > cap) return false;
    out.resize(used);
    return true;
}

std::size_t descriptorBudget() {
    struct rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 1024;
    // Leave most of the limit to the rest of the application.
    const auto soft = static_cast<std::size_t>(rl.rlim_cur);
    return soft > 512 ? std::min<std::size_t>((soft - 512) / 2, 4096) : 0;
}

} // namespace

OpenFileCache::OpenFileCache(std::size_t most) : capacity_(std::min(most, descriptorBudget())) {}

OpenFileCache::~OpenFileCache() {
    for (const auto& [_, fd] : fds_) closeFD(fd);
}

void OpenFileCache::closeFD(int fd) { ::close(fd); }

bool OpenFileCache::read(std::uint64_t key, int dirfd, const std::string& relative, std::string& out, std::size_t cap) {
    if (const auto it = fds_.find(key); it != fds_.end()) {
        if (readAll(it->second, out, cap) && !out.empty()) return true;
        // Gone since (a task reads as an error or as empty once it has exited).
        closeFD(it->second);
        fds_.erase(it);
        return false;
    }
    if (dirfd < 0) return false;
    const int fd = ::openat(dirfd, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !readAll(fd, out, cap)) {
        closeFD(fd);
        return false;
    }
    if (fds_.size() < capacity_) {
        fds_.emplace(key, fd);
    } else {
        closeFD(fd);
    }
    return true;
}

void OpenFileCache::close(std::uint64_t key) {
    if (const auto it = fds_.find(key); it != fds_.end()) {
        closeFD(it->second);
        fds_.erase(it);
    }
}

} // namespace vantorel
