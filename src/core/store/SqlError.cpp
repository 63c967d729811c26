/*
 * Builds SqlError values and sorts SQLite result codes into the three failure kinds.
 */
#include "core/store/SqlError.h"

#include <sqlite3.h>

namespace vantorel {

// The 0xff mask keeps the primary code, so SQLITE_IOERR_READ (266) is stored as SQLITE_IOERR (10).
SqlError::SqlError(int code, int extendedCode, const std::string& message)
    : std::runtime_error(message), code_(code & 0xff), extendedCode_(extendedCode) {}

// Both codes stay 0, which classify maps to Other.
SqlError::SqlError(const std::string& message) : std::runtime_error(message) {}

SqlFailureKind SqlError::classify(int primaryCode) {
    // The mask lets an extended code be passed here directly.
    switch (primaryCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return SqlFailureKind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_AUTH:
        return SqlFailureKind::Environment;
    default:
        return SqlFailureKind::Other;
    }
}

} // namespace vantorel
