#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::fuzz {

// The input cut at each NUL byte: the contents of several files in one input.
inline std::vector<std::string_view> pieces(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string_view> out;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (out.size() + 1 < count) {
        const auto cut = rest.find('\0');
        if (cut == std::string_view::npos) break;
        out.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    out.push_back(rest);
    out.resize(count);
    return out;
}

// A scratch folder for one process. It lives in memory (/dev/shm) where
// there is one: on a disk, making and removing the tree costs far more than
// parsing it.
class ScratchTree {
public:
    ScratchTree() : root_(base() / ("vantorel-fuzz-" + std::to_string(getpid()))) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        std::filesystem::create_directories(root_, ec);
    }
    ~ScratchTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }

    // Empties the tree, for code that writes into it too; then write().
    const std::filesystem::path& reset() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        std::filesystem::create_directories(root_, ec);
        held_.clear();
        folders_.clear();
        return root_;
    }
    void write(const std::filesystem::path& relative, std::string_view text) const {
        const auto path = root_ / relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        writeWhole(path, text);
    }

    // Makes the tree hold exactly these files (path below the root, text),
    // as a fresh tree would, touching only what differs from the previous
    // input. For code that only reads the tree.
    const std::filesystem::path& hold(const std::map<std::string, std::string_view>& files) {
        for (auto it = held_.begin(); it != held_.end();) {
            if (files.count(it->first)) {
                ++it;
                continue;
            }
            ::unlink((root_ / it->first).c_str());
            it = held_.erase(it);
        }
        std::set<std::string> needed;
        for (const auto& [path, text] : files)
            for (auto cut = path.find('/'); cut != std::string::npos; cut = path.find('/', cut + 1))
                needed.insert(path.substr(0, cut));
        // Deepest first: "a/b" sorts after "a".
        for (auto it = folders_.rbegin(); it != folders_.rend();) {
            if (needed.count(*it)) {
                ++it;
                continue;
            }
            ::rmdir((root_ / *it).c_str());
            it = std::make_reverse_iterator(folders_.erase(std::next(it).base()));
        }
        for (const auto& folder : needed)
            if (folders_.insert(folder).second) ::mkdir((root_ / folder).c_str(), 0755);
        for (const auto& [path, text] : files) {
            const auto it = held_.find(path);
            if (it != held_.end() && it->second == text) continue;
            writeWhole(root_ / path, text);
            held_[path] = std::string(text);
        }
        return root_;
    }

private:
    static std::filesystem::path base() {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }
    static void writeWhole(const std::filesystem::path& path, std::string_view text) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    std::filesystem::path root_;
    std::map<std::string, std::string> held_;
    std::set<std::string> folders_;
};

} // namespace vantorel::fuzz
