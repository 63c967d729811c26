/*
 * Turns a desktop entry's Icon value into an absolute image path or an icon theme name. ofEntry
 * reads the main group through DesktopEntryFile and hands its "Icon" value to parse, which trims
 * blanks and tabs and then classifies the value.
 */
#include "core/platform/linux/DesktopEntryIcon.h"

#include <array>

#include "core/platform/linux/DesktopEntryFile.h"

namespace vantorel {

std::optional<DesktopEntryIcon> DesktopEntryIcon::parse(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty()) return std::nullopt;
    if (value.front() == '/') return DesktopEntryIcon{Kind::file, std::string(value)};
    // A slash anywhere but at the front is a relative path, such as "icons/app.png", so it is
    // rejected.
    if (value.find('/') != std::string_view::npos) return std::nullopt;
    static constexpr std::array<std::string_view, 3> extensions{".png", ".svg", ".xpm"};
    for (const auto ext : extensions) {
        // The size check keeps a bare ".png" from becoming an empty name. Only the first matching
        // extension is removed, so "app.png" gives "app" and "app.png.svg" gives "app.png".
        if (value.size() > ext.size() && value.ends_with(ext)) {
            value.remove_suffix(ext.size());
            break;
        }
    }
    return DesktopEntryIcon{Kind::themeName, std::string(value)};
}

std::optional<DesktopEntryIcon> DesktopEntryIcon::ofEntry(std::string_view fileText) {
    const auto entries = DesktopEntryFile::mainGroup(fileText);
    const auto it = entries.find("Icon");
    if (it == entries.end()) return std::nullopt;
    return parse(it->second);
}

} // namespace vantorel
