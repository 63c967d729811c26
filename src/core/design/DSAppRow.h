#pragma once

#include <optional>
#include <string>

#include "core/design/DSAppIcon.h"
#include "core/design/DSColor.h"
#include "core/design/DSValueRole.h"

namespace vantorel {

// One row of an application list: icon, title with an optional subtitle, an
// optional note, and an action title or a value column, with a chevron when
// the row leads somewhere or shows an expansion state.
struct DSAppRow {
    enum class Disclosure { collapsed, expanded };

    static constexpr double leadingInset = 12;
    // Room for the chevron at the trailing edge.
    static constexpr double trailingInset = 28;
    static constexpr double verticalInset = 2;
    static constexpr double minHeight = 36;
    static constexpr double spacing = 8;
    static constexpr double iconSize = 16;
    static constexpr double chevronWidth = 12;
    static constexpr double chevronInset = 8;
    static constexpr double chevronSize = 9;
    static constexpr double dimmedOpacity = 0.45;

    DSAppIcon::Source icon{DSAppIcon::Bundle{}};
    std::optional<DSColor> iconTone{};
    std::string title{};
    std::optional<std::string> value{};
    std::optional<std::string> secondaryValue{};
    std::optional<std::string> unit{};
    std::optional<std::string> secondaryUnit{};
    std::optional<DSColor> valueTint{};
    std::optional<std::string> actionTitle{};
    std::optional<std::string> note{};
    std::optional<std::string> subtitle{};
    bool isDimmed = false;
    bool isInteractive = true;
    std::optional<Disclosure> disclosure{};

    // The chevron's symbol, or nothing: shown only on an interactive row
    // that has an action or an expansion state.
    std::optional<std::string> chevron(bool hasAction) const;
    // The action title replaces the value column.
    bool showsValueColumn() const { return !actionTitle.has_value(); }
    // A dimmed row (an application that has closed) dims its icon and steps
    // its texts down to the tertiary ink, which still reads (4.5:1) where
    // text at the dimmed opacity would not.
    double iconOpacity() const { return isDimmed ? dimmedOpacity : 1; }
    DSColor titleTone() const { return isDimmed ? DSColor::textTertiary : DSColor::textPrimary; }
    DSColor noteTone() const { return isDimmed ? DSColor::textTertiary : DSColor::textSecondary; }
    DSValueRole valueRole() const { return isDimmed ? DSValueRole::muted : DSValueRole::answer; }

    bool operator==(const DSAppRow&) const = default;
};

} // namespace vantorel
