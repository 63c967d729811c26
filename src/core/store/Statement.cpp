/*
 * Wraps one SQLite prepared statement: the constructor compiles the text, bind routes each
 * SqlValue alternative to the matching sqlite3_bind call, step, run and scalar drive execution,
 * and the column readers turn the current row back into values. Every failing SQLite code becomes
 * a thrown SqlError through fail. The handle is finalized once, and a move hands it over.
 */
#include "core/store/Statement.h"

#include <sqlite3.h>

#include "core/store/SqlError.h"

namespace vantorel {
namespace {
// With a connection, the message and extended code come from its latest error; without one, only
// the generic text for rc is used and the extended code repeats rc.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& context) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    throw SqlError(rc, ext, context + ": " + (msg ? msg : "unknown error"));
}
} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql) {
    const char* tail = nullptr;
    // Only the first statement in sql is compiled; whatever follows it, reported through tail, is
    // never run.
    const int rc = sqlite3_prepare_v2(db, sql_.data(), static_cast<int>(sql_.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        fail(db, rc, "prepare");
    }
    // Text holding only whitespace or comments prepares with SQLITE_OK but yields no handle.
    if (!stmt_) throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, "prepare: empty statement");
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), sql_(std::move(o.sql_)) {
    // The source keeps db_ but loses the handle, so its destructor finalizes nothing.
    o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        sql_ = std::move(o.sql_);
        o.stmt_ = nullptr;
    }
    return *this;
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
}

Statement& Statement::bind(int index, const SqlValue& value) {
    const auto& s = value.storage();
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(s)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (auto i = std::get_if<std::int64_t>(&s)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto d = std::get_if<double>(&s)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto t = std::get_if<std::string>(&s)) {
        rc = sqlite3_bind_text64(stmt_, index, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto b = std::get_if<SqlBlob>(&s)) {
        rc = sqlite3_bind_blob64(stmt_, index, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
    }
    check(rc);
    return *this;
}

Statement& Statement::bindAll(const std::vector<SqlValue>& values) {
    // Parameter i+1 gets values[i]; a value past the statement's parameter count makes SQLite
    // return SQLITE_RANGE, which check throws.
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

Statement& Statement::bindAll(std::initializer_list<SqlValue> values) {
    int i = 1;
    for (const auto& v : values) bind(i++, v);
    return *this;
}

Statement& Statement::bind(std::string_view name, const SqlValue& value) {
    const std::string n(name);
    // An index of 0 means the statement has no such parameter; the name must include its prefix,
    // as in ":id".
    const int index = sqlite3_bind_parameter_index(stmt_, n.c_str());
    if (index > 0) bind(index, value);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Leave the statement reusable before reporting.
    sqlite3_reset(stmt_);
    fail(db_, rc, "step");
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int index) const {
    const char* n = sqlite3_column_name(stmt_, index);
    return n ? n : "";
}

SqlValue Statement::column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        // Text is fetched before the byte count so the count matches the UTF-8 form just produced.
        const int n = sqlite3_column_bytes(stmt_, index);
        return SqlValue(std::string(p ? p : "", static_cast<std::size_t>(n)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
        const int n = sqlite3_column_bytes(stmt_, index);
        SqlBlob b;
        // A zero-length blob reads back as a null pointer, which yields an empty SqlBlob rather
        // than NULL.
        if (p && n > 0) b.bytes.assign(p, p + n);
        return SqlValue(std::move(b));
    }
    default:
        return SqlValue();
    }
}

bool Statement::isNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
// On a NULL column SQLite gives 0 here and 0.0 from real, so isNull is the only way to tell them
// apart.
std::int64_t Statement::integer(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::real(int index) const { return sqlite3_column_double(stmt_, index); }
std::string Statement::text(int index) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    const int n = sqlite3_column_bytes(stmt_, index);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
}

std::optional<SqlValue> Statement::scalar() {
    std::optional<SqlValue> out;
    if (step()) out = column(0);
    // Resets so the statement can run again but keeps its bindings; rows after the first are never
    // read.
    sqlite3_reset(stmt_);
    return out;
}

} // namespace vantorel
