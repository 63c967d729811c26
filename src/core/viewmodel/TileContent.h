#pragma once

#include <optional>
#include <string>

namespace vantorel {

// What one answer tile of a statistics page says; the caption is its
// identity in a row of tiles.
struct TileContent {
    std::string caption{};
    std::string value{};
    std::optional<std::string> unit{};
    std::optional<std::string> detail{};

    bool operator==(const TileContent&) const = default;
};

} // namespace vantorel
