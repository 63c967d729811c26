#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/store/Statement.h"

struct sqlite3;

namespace vantorel {

// One SQLite connection, closed when the object goes. Not thread-safe: the
// connection queue is the only user.
class Connection {
public:
    // Opens (creating when missing) a database file. Throws SqlError.
    static Connection open(const std::filesystem::path& file, int busyTimeoutMs);
    // A private database that lives as long as the connection.
    static Connection openInMemory();

    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs statements that take no values (schema, pragmas).
    void execute(std::string_view sql);
    // A new statement owned by the caller.
    Statement prepare(std::string_view sql);
    // A statement kept for reuse, reset and unbound; valid until the connection goes.
    Statement& cached(const std::string& sql);

    // Called with the table name for every row inserted, updated or deleted.
    void setChangeHook(std::function<void(const char* table)> hook);

    bool inTransaction() const;
    long long changes() const;
    sqlite3* handle() const { return db_; }
    bool isInMemory() const { return inMemory_; }

private:
    explicit Connection(sqlite3* db, bool inMemory);
    void close();
    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> cache_;
    std::unique_ptr<std::function<void(const char*)>> hook_;
};

} // namespace vantorel
