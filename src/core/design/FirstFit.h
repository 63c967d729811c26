#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel {

// Of alternatives in order of preference, the first whose width is at most
// `available`; the last when none fits; none without alternatives.
inline std::optional<std::size_t> firstFit(const std::vector<double>& widths, double available) {
    if (widths.empty()) return std::nullopt;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (widths[i] <= available) return i;
    return widths.size() - 1;
}

} // namespace vantorel
