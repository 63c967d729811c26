#pragma once

#include <optional>
#include <string>

#include "core/design/DSAppIcon.h"
#include "core/design/DSAppRow.h"
#include "core/design/DSValueRole.h"

namespace vantorel {

// One row of a statistics list: icon, title with an optional subtitle, a
// value with unit and caption, and the chevron column. The rules here decide
// the chevron and the hover; `hasAction` stands for the click action the
// view holds.
struct DSWindowRow {
    DSAppIcon::Source icon{DSAppIcon::Bundle{}};
    std::string title{};
    std::string value{};
    std::optional<std::string> unit{};
    std::optional<std::string> valueCaption{};
    DSValueRole valueRole = DSValueRole::answer;
    std::optional<std::string> subtitle{};
    bool showsIcon = true;
    bool reservesChevron = true;
    std::optional<DSAppRow::Disclosure> disclosure{};

    static constexpr double paddingX = 12;
    static constexpr double spacing = 11;
    static constexpr double chevronWidth = 6;
    static constexpr double minimumHeight = 49;
    static constexpr double iconSize = 17;
    static constexpr double chevronSymbolSize = 9;

    // What the chevron column shows: no column at all, a column kept empty
    // (so values of rows with and without chevrons line up), "›" for a row
    // that opens a page, or the disclosure's down or up chevron.
    enum class Chevron { none, blank, next, down, up };
    static Chevron chevron(bool hasAction, std::optional<DSAppRow::Disclosure> disclosure, bool reservesChevron);
    // From the row's trailing edge to the value's.
    static double trailingInset(Chevron chevron);
    // Only a row that does something lights up under the pointer.
    static bool highlightsOnHover(bool hasAction) { return hasAction; }

    bool operator==(const DSWindowRow&) const = default;
};

} // namespace vantorel
