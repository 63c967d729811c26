#include "core/store/Transaction.h"

#include <sqlite3.h>

namespace vantorel {

Transaction::Transaction(Connection& connection, Mode mode) : connection_(connection) {
    connection_.execute(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    open_ = true;
}

Transaction::~Transaction() {
    // SQLite may already have rolled back on its own after some errors.
    if (open_ && connection_.inTransaction()) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    connection_.execute("COMMIT");
    open_ = false;
}

} // namespace vantorel
