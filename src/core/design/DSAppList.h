#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/design/DSListJoin.h"

namespace vantorel {

// A rounded block of rows with thin separators between them. The rules here
// decide the rows' identities, insets, corners and which row is lit; the
// widget only lays out and paints.
struct DSAppList {
    struct Slot {
        std::string id;
        int index = 0;
        bool operator==(const Slot&) const = default;
    };
    // Per corner, in points.
    struct Corners {
        double topLeading = 0;
        double topTrailing = 0;
        double bottomTrailing = 0;
        double bottomLeading = 0;
        bool operator==(const Corners&) const = default;
    };
    struct Insets {
        double top = 0;
        double bottom = 0;
        bool operator==(const Insets&) const = default;
    };

    static constexpr double radius = 12;
    static constexpr double endInset = 3;
    // The row's 12-point leading inset, 16-point icon and 8-point gap: the
    // line starts under the titles.
    static constexpr double separatorLeading = 36;

    int count = 0;
    std::optional<std::vector<std::string>> ids{};
    bool nested = false;
    DSListJoin join = DSListJoin::none;

    // One slot per row; a row without an id of its own is "#<index>".
    std::vector<Slot> slots() const;
    Corners corners() const { return corners(join); }
    static Corners corners(DSListJoin join);
    // The first row gets a little air above, the last below (one row: both).
    Insets insets(int index) const;
    bool hasSeparatorBelow(int index) const { return index >= 0 && index < count - 1; }

    // The hovered row after the pointer left row `index`: cleared only when
    // it is still that row, so entering the next row first keeps its light.
    static std::optional<int> hoveredAfterExit(std::optional<int> hovered, int index);
    // A row is lit only while hovered and leading somewhere.
    static bool isLit(std::optional<int> hovered, int index, bool leads) { return leads && hovered == index; }

    bool operator==(const DSAppList&) const = default;
};

} // namespace vantorel
