#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/store/DatabaseQueue.h"
#include "core/store/SqlError.h"

namespace vantorel {

// A migration that failed: which one, and what its failure says about the file.
class MigrationError : public std::runtime_error {
public:
    MigrationError(std::string identifier, SqlFailureKind cause, const std::string& message, int code = 0)
        : std::runtime_error("migration " + identifier + " failed: " + message),
          identifier_(std::move(identifier)), cause_(cause), code_(code) {}
    const std::string& identifier() const { return identifier_; }
    SqlFailureKind cause() const { return cause_; }
    // SQLite's primary result code of the cause; 0 when it was not SQLite's.
    int code() const { return code_; }

private:
    std::string identifier_;
    SqlFailureKind cause_;
    int code_;
};

// An ordered list of migrations identified by text. Each runs once in the
// life of a file; the missing ones run with their bookkeeping rows in one
// immediate transaction.
class Migrator {
public:
    using Step = std::function<void(Connection&)>;
    static constexpr const char* bookkeepingTable = "schemaMigration";

    void registerMigration(std::string identifier, Step step);
    const std::vector<std::string>& identifiers() const { return order_; }

    // Applies every migration not yet recorded, in registration order. A
    // failure rolls back every step of this run and throws MigrationError.
    void migrate(DatabaseQueue& queue) const;
    // Runs only up to and including `lastIdentifier` (older layouts in tests).
    void migrate(DatabaseQueue& queue, const std::string& lastIdentifier) const;

    static std::vector<std::string> appliedIdentifiers(DatabaseQueue& queue);

private:
    void migrateUpTo(DatabaseQueue& queue, const std::string* last) const;
    std::vector<std::string> order_;
    std::vector<Step> steps_;
};

} // namespace vantorel
