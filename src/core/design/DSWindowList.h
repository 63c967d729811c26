#pragma once

#include <cstddef>

namespace vantorel {

// Rows stacked in one rounded, lightly filled panel, with hairline
// separators between them.
struct DSWindowList {
    // The row's padding, icon and spacing: separators start under the titles.
    static constexpr double defaultSeparatorInset = 12 + 17 + 11;
    static constexpr double radius = 9;

    // One fewer than the rows; none for an empty list.
    static std::size_t separatorCount(std::size_t rows) { return rows > 0 ? rows - 1 : 0; }
};

} // namespace vantorel
