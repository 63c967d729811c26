#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The icon a desktop entry names with its "Icon=" key: a name in the icon
// theme, or an absolute path to an image file.
struct DesktopEntryIcon {
    enum class Kind { themeName, file };

    Kind kind = Kind::themeName;
    std::string value{};

    // Nothing for an empty value or a relative path (it has no base to
    // resolve against). A theme name written with an image extension, a
    // common slip, loses it, since themes look names up without one.
    static std::optional<DesktopEntryIcon> parse(std::string_view iconValue);
    // The icon of a desktop entry file's text; nothing without an "Icon=".
    static std::optional<DesktopEntryIcon> ofEntry(std::string_view fileText);

    bool operator==(const DesktopEntryIcon&) const = default;
};

} // namespace vantorel
