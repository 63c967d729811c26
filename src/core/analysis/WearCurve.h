#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// A fixed reference of battery health by cycle band, pooled and per chip.
struct WearCurve {
    struct Bucket {
        std::string key;
        int low = 0;
        int high = 0; // inclusive
        std::string label;
        bool operator==(const Bucket&) const = default;
    };

    struct Cell {
        int count = 0;
        std::optional<int> median;
        std::string basis; // "all", "chip" or "fallback"
        std::optional<int> middleLow;
        std::optional<int> middleHigh;
        bool operator==(const Cell&) const = default;
    };

    using Row = std::map<std::string, Cell>; // band key -> cell

    // The seven bands, lowest first.
    static const std::vector<Bucket>& buckets();
    // Chip name ("*" for the pooled row) -> row; built once, thread-safe.
    static const std::map<std::string, Row>& cells();
    // The chip rows in table order, "*" first.
    static const std::vector<std::string>& chips();
};

} // namespace vantorel
