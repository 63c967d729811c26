/*
 * Derives each row's identity, corners, insets and hover state for the list block from its row
 * count, optional ids and join.
 */
#include "core/design/DSAppList.h"

namespace vantorel {

std::vector<DSAppList::Slot> DSAppList::slots() const {
    std::vector<Slot> out;
    // A count of zero or less gives no rows.
    if (count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // If ids run short, the remaining rows fall back: two ids with count 3 give a third slot
        // "#2".
        if (ids && at < ids->size())
            out.push_back({(*ids)[at], i});
        else
            out.push_back({"#" + std::to_string(i), i});
    }
    return out;
}

DSAppList::Corners DSAppList::corners(DSListJoin join) {
    // Joining a neighbour squares off that edge so the blocks meet flush.
    const double top = join == DSListJoin::above ? 0 : radius;
    const double bottom = join == DSListJoin::below ? 0 : radius;
    return {top, top, bottom, bottom};
}

DSAppList::Insets DSAppList::insets(int index) const {
    // With count 1, index 0 gets both insets.
    return {index == 0 ? endInset : 0, index == count - 1 ? endInset : 0};
}

std::optional<int> DSAppList::hoveredAfterExit(std::optional<int> hovered, int index) {
    // A hovered value of none never equals an index, so it passes through unchanged.
    if (hovered == index) return std::nullopt;
    return hovered;
}

} // namespace vantorel
