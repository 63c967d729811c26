#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Small sysfs attribute readers (capped, never into FIFOs or devices).
struct SysfsText {
    // The attribute's text without its trailing new line and blanks.
    static std::optional<std::string> attr(const std::filesystem::path& path);
    // The attribute as a whole decimal integer.
    static std::optional<std::int64_t> integer(const std::filesystem::path& path);
    // The entries of a directory, sorted by name; empty when unreadable.
    static std::vector<std::filesystem::path> entries(const std::filesystem::path& dir);
    // KEY=value lines of a uevent file.
    static std::optional<std::string> ueventValue(const std::filesystem::path& file, const std::string& key);
};

} // namespace vantorel
