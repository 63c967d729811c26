#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/design/DSColor.h"

namespace vantorel {

// The small square icon in front of an application or other item: the icon
// of an application on disk, or one of our symbols in a tint.
struct DSAppIcon {
    struct Bundle {
        // Absent when the caller has none; two bundles without a path are equal.
        std::optional<std::string> path{};
        bool operator==(const Bundle&) const = default;
    };
    struct Symbol {
        std::string name{};
        bool operator==(const Symbol&) const = default;
    };
    using Source = std::variant<Bundle, Symbol>;

    // A rectangle in points, from the frame's top-left corner.
    struct Box {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Box&) const = default;
    };

    // Symbols are drawn a little smaller than application icons, so both
    // read as one size next to each other.
    static constexpr double symbolScale = 0.88;
    // An application without an icon shows the desktop theme's generic
    // application icon; this drawing stands in where the theme has none.
    static constexpr const char* fallbackSymbol = "application";

    Source source{Bundle{}};
    double size = 16;
    std::optional<DSColor> symbolTone{};

    static Source bundle(std::optional<std::string> path) { return Bundle{std::move(path)}; }
    static Source symbol(std::string name) { return Symbol{std::move(name)}; }

    // A symbol's square, centred in the frame.
    Box symbolBox() const;
    // An image of the given pixel size scaled to fit the frame, aspect kept,
    // centred. Nothing drawn for an empty image.
    Box imageBox(double imageWidth, double imageHeight) const;
    // The tint of the source's symbol; the fallback always takes the
    // tertiary text colour.
    DSColor symbolColor() const { return symbolTone.value_or(DSColor::textSecondary); }
    static constexpr DSColor fallbackColor = DSColor::textTertiary;

    bool operator==(const DSAppIcon&) const = default;
};

} // namespace vantorel
