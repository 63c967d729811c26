/*
 * Creates private folders and files with POSIX calls; both end in narrow, which strips group and
 * other access from a regular file or folder the effective user owns.
 */
#include "core/support/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantorel {

bool PrivateFiles::folder(const std::filesystem::path& folder) {
    std::filesystem::path at;
    for (const auto& part : folder) {
        at /= part;
        // EEXIST is not an error, so an already present prefix is passed over.
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    narrow(folder);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void PrivateFiles::file(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    narrow(file);
}

void PrivateFiles::narrow(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    // E.g. mode 0644: 0644 & 077 = 044, so chmod gets 0644 & 07700 = 0600.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return;
    ::chmod(path.c_str(), st.st_mode & 07700);
}

} // namespace vantorel
