#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantorel {

// One column value as the store keeps it: NULL, integer, real or text.
using StoredValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// One table row: column names with their values, in the record's field order.
// The store binds these values to its statements; the records never see SQL.
struct StoredRow {
    std::vector<std::pair<std::string, StoredValue>> columns{};

    // The value of a column, or nullptr when the row has no such column.
    const StoredValue* find(std::string_view name) const;
    // Replaces the column's value, or appends the column.
    void set(std::string_view name, StoredValue value);
    std::vector<std::string> names() const;

    bool operator==(const StoredRow&) const = default;
};

} // namespace vantorel
