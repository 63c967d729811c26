/*
 * Reads a file through POSIX calls into a buffer sized from fstat and grown by doubling. The
 * buffer always reaches one byte past the cap, so an over-long file is noticed.
 */
#include "core/support/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantorel {

std::optional<std::string> readFileCapped(const std::filesystem::path& path, std::size_t maxBytes, bool truncateOk) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    // With a cap of 100, a size-0 /proc file gets a 101-byte buffer. A 50-byte file gets 51 bytes,
    // and the read after those 50 bytes returns 0.
    out.resize(std::min<std::size_t>(maxBytes + 1, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096));
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            // A signal interrupted the read, so it is retried.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) {
        if (!truncateOk) return std::nullopt;
        used = maxBytes;
    }
    out.resize(used);
    return out;
}

} // namespace vantorel
