#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A scratch folder for one process, emptied before each input.
class ScratchTree {
public:
    ScratchTree() : root_(std::filesystem::temp_directory_path() / ("vantorel-fuzz-" + std::to_string(getpid()))) {}
    ~ScratchTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& reset() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        std::filesystem::create_directories(root_, ec);
        return root_;
    }
    void write(const std::filesystem::path& relative, std::string_view text) const {
        const auto path = root_ / relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }

private:
    std::filesystem::path root_;
};

} // namespace vantorel::fuzz
