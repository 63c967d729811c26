#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/design/DSAppIcon.h"
#include "core/design/DSColor.h"

namespace vantorel {

// The raised card that states one finding and what to do about it: an
// upper-cased label, a bold title with an optional highlighted phrase, the
// figure at the title row's end, an optional second line, the buttons and a
// footer. Callers supply the figure, buttons and footer.
struct DSRecCard {
    std::string label{};
    DSColor labelTone = DSColor::textSecondary;
    std::string title{};
    std::optional<std::string> titleHighlight{};
    // An application's icon or a symbol before the title.
    std::optional<DSAppIcon::Source> icon{};
    std::optional<std::string> titleInfo{};
    std::optional<std::string> sub{};

    static constexpr double paddingX = 12;
    static constexpr double paddingY = 11;
    static constexpr double radius = 12;
    static constexpr double titleTop = 6;
    static constexpr double titleSpacing = 6;
    static constexpr double valueGap = 4;
    static constexpr double subTop = 5;
    static constexpr double actionsTop = 9;
    static constexpr double actionSpacing = 9;
    static constexpr double footerTop = 6;
    static constexpr int titleLines = 2;
    static constexpr double iconSize = 16;

    // The highlighted part of the title, in bytes: the phrase's first
    // occurrence, matched with its letter case; none when it does not occur.
    struct Range {
        std::size_t start = 0;
        std::size_t length = 0;
        bool operator==(const Range&) const = default;
    };
    static std::optional<Range> highlightRange(const std::string& title, const std::optional<std::string>& phrase);

    // How far below its top an item's first baseline sits in the title row.
    // The icon's lowest 18 % reach below the title's baseline; the info dot
    // sits centred on the title's capitals.
    static double iconBaseline(double iconHeight) { return 0.82 * iconHeight; }
    static double infoDotBaseline(double dotHeight, double capHeight) { return dotHeight / 2 + capHeight / 2; }

    bool operator==(const DSRecCard&) const = default;
};

} // namespace vantorel
