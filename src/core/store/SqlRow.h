/*
 * Copies the statement's current row into name/value pairs in column order, so values can be
 * looked up by name after the statement moves on; set overwrites the first cell with that name or
 * appends a new one at the end.
 */
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/SqlValue.h"
#include "core/store/Statement.h"

namespace vantorel {

// One row read by column name, in the statement's column order.
class SqlRow {
public:
    SqlRow() = default;
    static SqlRow current(const Statement& st) {
        SqlRow r;
        const int n = st.columnCount();
        r.cells_.reserve(static_cast<std::size_t>(n));
        // Reads the row the statement is on, so call this after step() returns true; repeated
        // column names each get their own cell.
        for (int i = 0; i < n; ++i) r.cells_.emplace_back(st.columnName(i), st.column(i));
        return r;
    }

    // Linear scan where the first matching name wins; nullptr means no such column.
    const SqlValue* find(std::string_view name) const {
        for (const auto& [n, v] : cells_)
            if (n == name) return &v;
        return nullptr;
    }
    void set(std::string_view name, SqlValue value) {
        for (auto& [n, v] : cells_)
            if (n == name) {
                v = std::move(value);
                return;
            }
        cells_.emplace_back(std::string(name), std::move(value));
    }
    const std::vector<std::pair<std::string, SqlValue>>& cells() const { return cells_; }

private:
    std::vector<std::pair<std::string, SqlValue>> cells_;
};

} // namespace vantorel
