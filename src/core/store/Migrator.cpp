#include "core/store/Migrator.h"

#include <sqlite3.h>

#include <chrono>
#include <set>
#include <thread>

namespace vantorel {
namespace {
constexpr int kLockAttempts = 8; // about 1.4 s of waiting in all
} // namespace

void Migrator::registerMigration(std::string identifier, Step step) {
    order_.push_back(std::move(identifier));
    steps_.push_back(std::move(step));
}

std::vector<std::string> Migrator::appliedIdentifiers(DatabaseQueue& queue) {
    return queue.read([](Connection& db) {
        std::vector<std::string> out;
        auto st = db.prepare(std::string("SELECT identifier FROM ") + bookkeepingTable + " ORDER BY rowid");
        while (st.step()) out.push_back(st.text(0));
        return out;
    });
}

void Migrator::migrate(DatabaseQueue& queue) const { migrateUpTo(queue, nullptr); }
void Migrator::migrate(DatabaseQueue& queue, const std::string& lastIdentifier) const {
    migrateUpTo(queue, &lastIdentifier);
}

void Migrator::migrateUpTo(DatabaseQueue& queue, const std::string* last) const {
    // The identifiers to apply, in list order, given those already applied.
    const auto missing = [&](const std::set<std::string>& applied) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            if (!applied.count(order_[i])) out.push_back(i);
            if (last && order_[i] == *last) break;
        }
        return out;
    };
    // The applied list, or nothing for a file without the bookkeeping table.
    const auto readApplied = [](Connection& db) {
        std::set<std::string> out;
        auto exists = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        exists.bindAll({std::string(bookkeepingTable)});
        if (!exists.step()) return out;
        auto st = db.prepare(std::string("SELECT identifier FROM ") + bookkeepingTable);
        while (st.step()) out.insert(st.text(0));
        return out;
    };
    std::set<std::string> applied;
    try {
        applied = queue.read(readApplied);
    } catch (const SqlError& e) {
        throw MigrationError("(bookkeeping)", e.kind(), e.what(), e.code());
    }
    if (missing(applied).empty()) return; // the usual start: no write lock taken
    // Another process may be opening the same file: the applied list is read
    // again once the write lock is held, and every missing step commits
    // together, so whoever comes second finds the work done. While the other
    // process sets up a new file SQLite may refuse the lock at once instead of
    // waiting for it; that is asked again a few times.
    for (int attempt = 1;; ++attempt) {
        std::string running = "(bookkeeping)";
        try {
            // The table is made here too, under the write lock: made outside
            // a transaction it could meet the other process's write half-way.
            queue.write([&](WriteContext& ctx) {
                ctx.db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + bookkeepingTable +
                               " (identifier TEXT NOT NULL PRIMARY KEY)");
                for (const auto i : missing(readApplied(ctx.db))) {
                    running = order_[i];
                    steps_[i](ctx.db);
                    ctx.db.prepare(std::string("INSERT INTO ") + bookkeepingTable + " (identifier) VALUES (?)")
                        .bindAll({order_[i]})
                        .run();
                }
            });
            return;
        } catch (const SqlError& e) {
            const bool busy = e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED;
            if (busy && attempt < kLockAttempts) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
                continue;
            }
            throw MigrationError(running, e.kind(), e.what(), e.code());
        } catch (const std::exception& e) {
            throw MigrationError(running, SqlFailureKind::Other, e.what());
        }
    }
}

} // namespace vantorel
