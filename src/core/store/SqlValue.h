#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/support/Instant.h"

namespace vantorel {

// One value bound to a statement or read from a column. Text and blobs are
// owned; binding always copies them into SQLite (SQLITE_TRANSIENT).
struct SqlBlob {
    std::vector<std::uint8_t> bytes;
    bool operator==(const SqlBlob&) const = default;
};

class SqlValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, SqlBlob>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(std::int64_t v) : v_(v) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(bool v) : v_(static_cast<std::int64_t>(v ? 1 : 0)) {}
    SqlValue(std::string v) : v_(std::move(v)) {}
    SqlValue(const char* v) : v_(std::string(v)) {}
    SqlValue(SqlBlob v) : v_(std::move(v)) {}
    // Instants are bound in the store's column form, which orders like time.
    SqlValue(Instant v) : v_(v.column()) {}
    template <class T>
    SqlValue(const std::optional<T>& v) {
        if (v) *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&v_); }
    const double* real() const { return std::get_if<double>(&v_); }
    const std::string* text() const { return std::get_if<std::string>(&v_); }
    const SqlBlob* blob() const { return std::get_if<SqlBlob>(&v_); }
    const Storage& storage() const { return v_; }

    bool operator==(const SqlValue&) const = default;

private:
    Storage v_;
};

} // namespace vantorel
