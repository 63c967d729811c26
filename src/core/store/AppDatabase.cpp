#include "core/store/AppDatabase.h"

#include <fcntl.h>
#include <stdio.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "core/store/Migrator.h"
#include "core/store/StoreSchema.h"
#include "core/support/Log.h"
#include "core/support/Paths.h"
#include "core/support/PrivateFiles.h"

namespace vantorel {
namespace fs = std::filesystem;

namespace {

// Switching to WAL upgrades a read lock to a write lock, and SQLite refuses
// that at once, without its busy wait, while another process (a second
// instance opening the same new file) holds the write lock. Asked again until
// the busy timeout has passed.
void executeWhenFree(Connection& connection, const std::string& sql, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (int attempt = 1;; ++attempt) {
        try {
            connection.execute(sql);
            return;
        } catch (const SqlError& e) {
            const bool busy = e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED;
            if (!busy || std::chrono::steady_clock::now() >= deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 * attempt, 200)));
        }
    }
}

std::shared_ptr<spdlog::logger> log() { return logger("AppDatabase"); }

// What a failed open says about the file: only a damaged file, or a migration
// that failed for a reason of its own, may be set aside.
SqlFailureKind failureKind(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const MigrationError& e) {
        return e.cause() == SqlFailureKind::Environment ? SqlFailureKind::Environment : SqlFailureKind::Damaged;
    } catch (const SqlError& e) {
        return e.kind();
    } catch (...) {
        return SqlFailureKind::Environment;
    }
}

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Moves without ever replacing what is already at the target.
bool moveNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    fs::rename(from, to, ec);
    return !ec;
}

// True for a missing or empty file (SQLite makes a new store there) and for
// one that starts with the SQLite header; a file that cannot be read is left
// for SQLite to judge.
bool hasDatabaseHeader(const fs::path& file) {
    static constexpr char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return true;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    char first[16] = {};
    in.read(first, sizeof first);
    return in.gcount() == sizeof first && std::equal(first, first + sizeof first, header);
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

} // namespace

AppDatabase::AppDatabase(std::unique_ptr<DatabaseQueue> queue, const Clock& clock)
    : queue_(std::move(queue)), clock_(clock) {
    StoreSchema::migrator().migrate(*queue_);
    enableIncrementalVacuum();
}

AppDatabase::~AppDatabase() = default;

void AppDatabase::enableIncrementalVacuum() {
    try {
        queue_->writeWithoutTransaction([&](Connection& db) {
            auto mode = db.prepare("PRAGMA auto_vacuum").scalar();
            const std::int64_t current = mode && mode->integer() ? *mode->integer() : 0;
            if (current == 2) return;
            db.execute("PRAGMA auto_vacuum = INCREMENTAL");
            db.execute("VACUUM");
            vacuums_.fetch_add(1);
            // In WAL mode the rebuilt pages sit in the log; fold them back so
            // the file on disk actually shrinks.
            if (!queue_->isInMemory()) db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        });
    } catch (const std::exception& e) {
        log()->warn("switch to incremental auto-vacuum failed, retried next start: {}", e.what());
    }
}

std::unique_ptr<DatabaseQueue> AppDatabase::openOnDisk(const fs::path& file, const OpenOptions& options) {
    // Usage history is nobody else's business. SQLite gives the -wal and -shm
    // the main file's mode, so that file is made 0600 before SQLite makes it.
    PrivateFiles::file(file);
    PrivateFiles::narrow(withSuffix(file, "-wal"));
    PrivateFiles::narrow(withSuffix(file, "-shm"));
    // SQLite drops the -wal of a file it cannot read as a database when the
    // connection closes; a file without the header is set aside untouched instead.
    if (!hasDatabaseHeader(file))
        throw SqlError(SQLITE_NOTADB, SQLITE_NOTADB, "open: file is not a database");
    auto connection = Connection::open(file, options.busyTimeoutMs);
    // SQLite quietly opens a file it may not write (permissions, a read-only
    // mount) read-only; every later write would fail, so this counts as an
    // open that failed, for the environment's sake, not the file's.
    if (sqlite3_db_readonly(connection.handle(), "main") == 1)
        throw SqlError(SQLITE_READONLY, SQLITE_READONLY, "open: the store file is read-only");
    executeWhenFree(connection, "PRAGMA journal_mode = WAL", options.busyTimeoutMs);
    connection.execute("PRAGMA synchronous = NORMAL");
    if (options.afterSetUp) options.afterSetUp(connection);
    return std::make_unique<DatabaseQueue>(std::move(connection));
}

fs::path AppDatabase::quarantineName(const fs::path& file, Instant now) {
    const std::int64_t seconds = now.millis() / 1000; // towards zero
    return withSuffix(file, ".corrupt-" + std::to_string(seconds));
}

void AppDatabase::quarantineDatabaseFile(const fs::path& file, Instant now) {
    const std::string suffix = quarantineName(fs::path(), now).string();
    for (const auto& path : {file, withSuffix(file, "-wal"), withSuffix(file, "-shm")}) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        bool moved = moveNoReplace(path, withSuffix(path, suffix));
        // An earlier set-aside file of the same second: find a free name.
        for (int n = 1; !moved && n <= 100; ++n)
            moved = moveNoReplace(path, withSuffix(path, suffix + "-" + std::to_string(n)));
        // The history is never deleted; a file that cannot be moved stays.
        if (!moved) log()->error("could not set aside {}", path.filename().string());
    }
}

fs::path AppDatabase::checkMarkName(const fs::path& file) { return withSuffix(file, ".check"); }

void AppDatabase::checkMarkedFile(DatabaseQueue& queue, const fs::path& mark) {
    const std::string verdict = queue.read([](Connection& db) {
        auto st = db.prepare("PRAGMA quick_check");
        return st.step() ? st.text(0) : std::string("no answer");
    });
    if (verdict != "ok") throw SqlError(SQLITE_CORRUPT, SQLITE_CORRUPT, "quick_check: " + verdict);
    std::error_code ec;
    fs::remove(mark, ec);
    log()->info("store file checked after a reported damage: ok");
}

void AppDatabase::watchForDamage(AppDatabase& db, const fs::path& file) {
    auto marked = std::make_shared<bool>(false);
    db.queue().onDamage([file, marked](const SqlError& e) {
        if (*marked) return;
        *marked = true;
        log()->error("the store file reports damage, checked at the next start: {}", e.what());
        std::ofstream(checkMarkName(file)) << "quick_check\n";
    });
}

std::shared_ptr<AppDatabase> AppDatabase::makeShared(Preferences& preferences, const Clock& clock) {
    return makeShared(Paths::storeFile(), preferences, clock, OpenOptions{});
}

std::shared_ptr<AppDatabase> AppDatabase::makeShared(const fs::path& file, Preferences& preferences,
                                                     const Clock& clock, const OpenOptions& options) {
    std::exception_ptr first;
    std::error_code ec;
    PrivateFiles::folder(file.parent_path()); // an existing folder is the normal case
    const fs::path mark = checkMarkName(file);
    try {
        auto queue = openOnDisk(file, options);
        if (fs::exists(mark, ec)) checkMarkedFile(*queue, mark);
        auto db = std::make_shared<AppDatabase>(std::move(queue), clock);
        watchForDamage(*db, file);
        return db;
    } catch (...) {
        first = std::current_exception();
    }
    log()->error("On-disk database unusable, recovering with a fresh store: {}", describe(first));
    preferences.setInstant(recoveredAtKey, clock.now());

    if (failureKind(first) == SqlFailureKind::Damaged) {
        quarantineDatabaseFile(file, clock.now());
        fs::remove(mark, ec);
        try {
            auto db = std::make_shared<AppDatabase>(openOnDisk(file, options), clock);
            watchForDamage(*db, file);
            return db;
        } catch (const std::exception& e) {
            log()->error("Fresh on-disk database also failed; falling back to in-memory for this session.");
        }
    } else {
        // Busy, locked, read-only, full or unreachable: the file may well be
        // fine, so it is left exactly where it is.
        log()->error("On-disk database unavailable ({}); falling back to in-memory for this session.",
                     describe(first));
    }

    try {
        return std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    } catch (const std::exception& e) {
        log()->critical("in-memory database failed, cannot continue: {}", e.what());
        std::abort();
    }
}

std::int64_t AppDatabase::storageBytes() { return storageBytes(Paths::storeFile()); }

std::int64_t AppDatabase::storageBytes(const fs::path& file) {
    std::int64_t total = 0;
    for (const auto& path : {file, withSuffix(file, "-wal"), withSuffix(file, "-shm")}) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (!ec) total += static_cast<std::int64_t>(size);
    }
    return total;
}

WriteStatus AppDatabase::reclaimSpace() {
    try {
        queue_->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA incremental_vacuum"); });
        return WriteStatus::success();
    } catch (const std::exception& e) {
        return WriteStatus::failure(e.what());
    }
}

} // namespace vantorel
