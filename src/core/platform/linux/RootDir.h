#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// A directory tree of the kernel (/proc, /sys, a cgroup mount), or a recorded
// copy of one, read relative to one open descriptor: no path resolution from
// "/" per read. Files are opened without blocking, read only when regular,
// and never past a size cap.
class RootDir {
public:
    explicit RootDir(std::filesystem::path root);
    ~RootDir();
    RootDir(const RootDir&) = delete;
    RootDir& operator=(const RootDir&) = delete;

    const std::filesystem::path& path() const { return root_; }
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Reads `relative` into `out` (replacing it); false when it cannot be read
    // or is longer than `cap`.
    bool read(const std::string& relative, std::string& out, std::size_t cap = 64 * 1024) const;
    std::optional<std::string> read(const std::string& relative, std::size_t cap = 64 * 1024) const;
    std::optional<std::string> readLink(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    bool isDirectory(const std::string& relative) const;
    // Names in a directory, without "." and "..".
    std::vector<std::string> list(const std::string& relative) const;
    // Only the subdirectories.
    std::vector<std::string> listDirectories(const std::string& relative) const;
    // The directory's inode number (a cgroup's id), when it is a directory.
    std::optional<std::uint64_t> inode(const std::string& relative) const;
    // The size the file system states for the entry (not following links).
    std::optional<std::int64_t> size(const std::string& relative) const;
    // Whether the root is a mounted procfs.
    bool isProcfs() const;
    // Birth time of the entry (or its change time where birth is unknown),
    // nanoseconds since 1970.
    std::optional<std::int64_t> birthNS(const std::string& relative) const;
    // The numeric entries of the directory (pids).
    std::vector<std::int32_t> numericEntries(const std::string& relative = ".") const;

private:
    std::vector<std::string> listEntries(const std::string& relative, bool directoriesOnly) const;

    std::filesystem::path root_;
    int fd_ = -1;
};

} // namespace vantorel
