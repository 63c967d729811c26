#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vantorel {

// The key file format of XDG desktop entries, read tolerantly: files come
// from anywhere on disk, so a line that does not parse, or a value that is
// not valid UTF-8, is skipped rather than failing the file.
struct DesktopEntryFile {
    using Entries = std::map<std::string, std::string, std::less<>>;

    // The keys of the first "[Desktop Entry]" group, values unescaped
    // (\s \n \t \r \\). The first of duplicate keys wins.
    static Entries mainGroup(std::string_view text);
    static bool isValidUtf8(std::string_view text);
};

} // namespace vantorel
