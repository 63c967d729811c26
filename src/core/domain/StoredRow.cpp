#include "core/domain/StoredRow.h"

namespace vantorel {

const StoredValue* StoredRow::find(std::string_view name) const {
    for (const auto& [column, value] : columns)
        if (column == name) return &value;
    return nullptr;
}

void StoredRow::set(std::string_view name, StoredValue value) {
    for (auto& [column, existing] : columns) {
        if (column == name) {
            existing = std::move(value);
            return;
        }
    }
    columns.emplace_back(std::string(name), std::move(value));
}

std::vector<std::string> StoredRow::names() const {
    std::vector<std::string> out;
    out.reserve(columns.size());
    for (const auto& c : columns) out.push_back(c.first);
    return out;
}

} // namespace vantorel
