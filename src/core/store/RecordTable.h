#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/domain/RecordCodec.h"
#include "core/domain/StoredRow.h"
#include "core/store/Connection.h"
#include "core/store/SqlError.h"
#include "core/store/SqlValue.h"
#include "core/support/Log.h"

namespace vantorel {

// Saving and reading stored records by column name. Names come from the
// record's own field list; every value is bound.
struct RecordTable {
    static SqlValue toSql(const StoredValue& v) {
        return std::visit(
            [](const auto& x) -> SqlValue {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) return SqlValue();
                else return SqlValue(x);
            },
            v);
    }

    static StoredValue toStored(const SqlValue& v) {
        if (auto i = v.integer()) return *i;
        if (auto d = v.real()) return *d;
        if (auto t = v.text()) return *t;
        if (auto b = v.blob()) return std::string(b->bytes.begin(), b->bytes.end()); // old list columns
        return std::monostate{};
    }

    // The current row of a statement, by column name.
    static StoredRow row(const Statement& st) {
        StoredRow r;
        const int n = st.columnCount();
        r.columns.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) r.columns.emplace_back(st.columnName(i), toStored(st.column(i)));
        return r;
    }

    // Update every column of the row with the record's id, else insert it.
    template <class R>
    static void save(Connection& db, const R& record) {
        static const std::string sql = upsertSql<R>();
        auto& st = db.cached(sql);
        const StoredRow row = encodeRow(record);
        for (std::size_t i = 0; i < row.columns.size(); ++i)
            st.bind(static_cast<int>(i + 1), toSql(row.columns[i].second));
        st.run();
    }

    // Every row the statement yields that decodes; a row that does not is
    // skipped and logged, and the rest are returned.
    template <class R>
    static std::vector<R> read(Statement& st) {
        std::vector<R> out;
        while (st.step()) {
            std::string error;
            auto record = decodeRow<R>(row(st), &error);
            if (record) out.push_back(std::move(*record));
            else logger("AppDatabase")->error("skipped an unreadable {} row: {}", R::table, error);
        }
        return out;
    }

    template <class R>
    static std::optional<R> first(Statement& st) {
        while (st.step()) {
            std::string error;
            if (auto record = decodeRow<R>(row(st), &error)) return record;
            logger("AppDatabase")->error("skipped an unreadable {} row: {}", R::table, error);
        }
        return std::nullopt;
    }

    template <class R>
    static std::string selectAll() {
        return "SELECT * FROM \"" + std::string(R::table) + "\"";
    }

private:
    template <class R>
    static std::string upsertSql() {
        const auto names = columnNames<R>();
        std::string cols, marks, updates;
        for (const auto& n : names) {
            if (!cols.empty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += "\"" + n + "\"";
            marks += "?";
            if (n == "id") continue;
            if (!updates.empty()) updates += ", ";
            updates += "\"" + n + "\" = excluded.\"" + n + "\"";
        }
        return "INSERT INTO \"" + std::string(R::table) + "\" (" + cols + ") VALUES (" + marks +
               ") ON CONFLICT(\"id\") DO UPDATE SET " + updates;
    }
};

} // namespace vantorel
