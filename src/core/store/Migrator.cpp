#include "core/store/Migrator.h"

#include <set>

namespace vantorel {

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
    std::set<std::string> applied;
    try {
        queue.writeWithoutTransaction([&](Connection& db) {
            db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + bookkeepingTable +
                       " (identifier TEXT NOT NULL PRIMARY KEY)");
        });
        for (auto& id : appliedIdentifiers(queue)) applied.insert(id);
    } catch (const SqlError& e) {
        throw MigrationError("(bookkeeping)", e.kind(), e.what());
    }
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const auto& id = order_[i];
        if (!applied.count(id)) {
            try {
                queue.write([&](WriteContext& ctx) {
                    steps_[i](ctx.db);
                    ctx.db.prepare(std::string("INSERT INTO ") + bookkeepingTable + " (identifier) VALUES (?)")
                        .bindAll({id})
                        .run();
                });
            } catch (const SqlError& e) {
                throw MigrationError(id, e.kind(), e.what());
            } catch (const std::exception& e) {
                throw MigrationError(id, SqlFailureKind::Other, e.what());
            }
        }
        if (last && id == *last) return;
    }
}

} // namespace vantorel
