#include "core/store/Connection.h"

#include <sqlite3.h>

#include "core/store/SqlError.h"

namespace vantorel {
namespace {
void onRowChange(void* ctx, int, const char*, const char* table, sqlite3_int64) {
    auto* hook = static_cast<std::function<void(const char*)>*>(ctx);
    (*hook)(table);
}
} // namespace

Connection::Connection(sqlite3* db, bool inMemory) : db_(db), inMemory_(inMemory) {
    sqlite3_extended_result_codes(db_, 1);
}

Connection Connection::open(const std::filesystem::path& file, int busyTimeoutMs) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const int ext = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw SqlError(rc, ext, "open: " + msg);
    }
    // Makes lock waits retry for up to busyTimeoutMs before SQLITE_BUSY is reported, rather than
    // failing at once.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return Connection(db, false);
}

Connection Connection::openInMemory() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw SqlError(rc, rc, "open in memory: " + msg);
    }
    return Connection(db, true);
}

Connection::~Connection() { close(); }

void Connection::close() {
    // Clearing the hook before closing keeps SQLite from calling into a function that is about to
    // be freed.
    cache_.clear(); // statements first: they belong to the connection
    if (db_) {
        sqlite3_update_hook(db_, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Connection::Connection(Connection&& o) noexcept
    : db_(o.db_), inMemory_(o.inMemory_), cache_(std::move(o.cache_)), hook_(std::move(o.hook_)) {
    // The source gives up its handle so its destructor closes nothing. The hook function lives on
    // the heap, so the pointer registered with SQLite stays valid after the move.
    o.db_ = nullptr;
}

Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        // Self-assignment is skipped. Otherwise the current handle, its cached statements and its
        // hook are released before the other connection's are taken over.
        close();
        db_ = o.db_;
        inMemory_ = o.inMemory_;
        cache_ = std::move(o.cache_);
        hook_ = std::move(o.hook_);
        o.db_ = nullptr;
    }
    return *this;
}

void Connection::execute(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    // sqlite3_exec runs each statement in the text in turn. An error message from SQLite must be
    // released with sqlite3_free, and that is done before the throw.
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw SqlError(rc, sqlite3_extended_errcode(db_), "execute: " + msg);
    }
}

Statement Connection::prepare(std::string_view sql) { return Statement(db_, sql); }

Statement& Connection::cached(const std::string& sql) {
    auto it = cache_.find(sql);
    // Each distinct SQL text is prepared once and then reused. The statement is reset on every
    // fetch, so an earlier step does not carry over into the next run.
    if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    it->second->reset();
    return *it->second;
}

void Connection::setChangeHook(std::function<void(const char*)> hook) {
    if (hook) {
        // The callback is copied to the heap so its address, which is the context pointer given to
        // SQLite, does not change when the Connection is moved.
        hook_ = std::make_unique<std::function<void(const char*)>>(std::move(hook));
        sqlite3_update_hook(db_, &onRowChange, hook_.get());
    } else {
        // An empty function unregisters the hook and frees the stored callback.
        sqlite3_update_hook(db_, nullptr, nullptr);
        hook_.reset();
    }
}

// SQLite turns autocommit off only while an explicit transaction is open.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
// The count covers rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
long long Connection::changes() const { return sqlite3_changes64(db_); }

} // namespace vantorel
