#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/BundleInfoReader.h"

namespace vantorel {

// Applications on Linux are described by XDG desktop entries. The entry's
// "Name[<lang>]" for the user's language answers as the localized display
// name, its "Name" as the plain bundle name; any other path (".app" included)
// names no bundle here.
//
// Files are read without ever blocking on what the path names (regular files
// only, size-capped) and kept by path until the file changes on disk, so a
// renamed application still shows its new name at the next grouping.
class LinuxBundleInfoReader final : public BundleInfoReader {
public:
    static constexpr std::size_t maxFileBytes = 512 * 1024;
    static constexpr std::size_t maxCachedFiles = 1024;

    std::optional<BundleInfo> read(const std::string& bundlePath) const override;

    // Desktop-entry locale suffixes to try, best first: "de_AT", "de".
    static std::vector<std::string> localeCandidates();
    // How many times a file was actually read (not answered from memory).
    std::size_t filesRead() const { return filesRead_.load(); }

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& o) const;
    };
    struct Entry {
        Stamp stamp;
        // Name and Name[…] of the file; absent when it could not be read.
        std::optional<std::map<std::string, std::string, std::less<>>> names;
    };

    mutable std::mutex mutex_;
    mutable std::map<std::string, Entry, std::less<>> cache_;
    mutable std::atomic<std::size_t> filesRead_{0};
};

} // namespace vantorel
