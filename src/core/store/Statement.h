#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vantorel {

// One prepared statement. Values are always bound, never pasted into the text.
// Errors throw SqlError.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // 1-based, as SQLite counts parameters.
    Statement& bind(int index, const SqlValue& value);
    // Binds the values to parameters 1, 2, … in order.
    Statement& bindAll(const std::vector<SqlValue>& values);
    Statement& bindAll(std::initializer_list<SqlValue> values);
    // A named parameter such as ":id"; a name the statement lacks is ignored.
    Statement& bind(std::string_view name, const SqlValue& value);

    // Steps once: true when a row is ready.
    bool step();
    // Runs to completion, ignoring rows.
    void run();
    // Clears the run and the bound values so the statement can be reused.
    void reset();

    int columnCount() const;
    std::string columnName(int index) const;
    SqlValue column(int index) const;
    bool isNull(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    std::string text(int index) const;

    // The single value of the first row, if any.
    std::optional<SqlValue> scalar();

    sqlite3_stmt* handle() const { return stmt_; }
    const std::string& sql() const { return sql_; }

private:
    void check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
};

} // namespace vantorel
