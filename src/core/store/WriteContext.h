#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/store/Connection.h"

namespace vantorel {

// What a write closure gets: the connection inside the open transaction,
// and a place for work that must wait until the transaction has committed.
class WriteContext {
public:
    explicit WriteContext(Connection& connection) : db(connection) {}
    WriteContext(const WriteContext&) = delete;
    WriteContext& operator=(const WriteContext&) = delete;

    Connection& db;

    // Runs after a successful commit, still on the queue; dropped on rollback.
    void afterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }
    // For changes SQLite does not report row by row (a DELETE without WHERE).
    void markChanged(std::string table) { changed_.insert(std::move(table)); }

    std::vector<std::function<void()>>& pendingAfterCommit() { return afterCommit_; }
    std::set<std::string>& changedTables() { return changed_; }

private:
    std::vector<std::function<void()>> afterCommit_;
    std::set<std::string> changed_;
};

} // namespace vantorel
