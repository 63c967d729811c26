#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace vantorel {

// Kernel files read at every sample stay open and are read again from
// offset 0: one system call per read instead of four. An open /proc or cgroup
// file keeps naming the task or group it was opened for; once that is gone
// the read fails and the entry is dropped, so a reused pid or path is never
// read through an old descriptor. At most `most` stay open, and never more
// than a share of the process's descriptor limit; a file past the bound is
// opened, read and closed each time (slower, never missed).
class OpenFileCache {
public:
    explicit OpenFileCache(std::size_t most);
    ~OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // Reads the file of `key` (opening `relative` below `dirfd` when it is
    // not open yet) into `out`, at most `cap` bytes; false when it cannot be read.
    bool read(std::uint64_t key, int dirfd, const std::string& relative, std::string& out, std::size_t cap);
    void close(std::uint64_t key);
    bool contains(std::uint64_t key) const { return fds_.contains(key); }
    // Closes every entry `keep` rejects.
    template <typename Keep>
    void retain(Keep keep) {
        for (auto it = fds_.begin(); it != fds_.end();) {
            if (keep(it->first)) {
                ++it;
            } else {
                closeFD(it->second);
                it = fds_.erase(it);
            }
        }
    }
    std::size_t size() const { return fds_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    static void closeFD(int fd);
    std::unordered_map<std::uint64_t, int> fds_;
    std::size_t capacity_;
};

} // namespace vantorel
