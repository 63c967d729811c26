#include "core/store/AppDatabase.h"

#include <fcntl.h>
#include <stdio.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "core/store/Migrator.h"
#include "core/store/RecordTable.h"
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

// The SQLite result code a failed open carries; 0 for another failure.
int resultCode(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const MigrationError& e) {
        return e.code();
    } catch (const SqlError& e) {
        return e.code();
    } catch (...) {
        return 0;
    }
}

// Less than this free where the file lives counts as a full disk: SQLite
// reports some writes that found no room as plain I/O errors.
constexpr std::uintmax_t kFullBelowBytes = 256 * 1024;

StoreUnavailable unavailableReason(std::exception_ptr error, const fs::path& file) {
    switch (resultCode(error)) {
    case SQLITE_FULL: return StoreUnavailable::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return StoreUnavailable::readOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return StoreUnavailable::inUse;
    default: break;
    }
    std::error_code ec;
    const auto space = fs::space(file.parent_path(), ec);
    if (!ec && space.available < kFullBelowBytes) return StoreUnavailable::diskFull;
    return StoreUnavailable::unreachable;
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

// Keeps the retry timer from running into a store that is going.
struct AppDatabase::Retry {
    std::mutex mutex;
    bool alive = true;
    std::size_t attempts = 0;
    TimerHandle timer;
};

std::vector<Duration> AppDatabase::defaultRetryDelays() {
    using std::chrono::seconds;
    return {seconds(10), seconds(20), seconds(40), seconds(80), seconds(160), seconds(300)};
}

AppDatabase::AppDatabase(std::unique_ptr<DatabaseQueue> queue, const Clock& clock)
    : queue_(std::move(queue)), clock_(clock) {
    if (prepare(*queue_)) vacuums_.fetch_add(1);
}

AppDatabase::AppDatabase(Opened opened, const Clock& clock) : queue_(std::move(opened.queue)), clock_(clock) {
    if (opened.vacuumed) vacuums_.fetch_add(1);
}

AppDatabase::~AppDatabase() {
    if (!retry_) return;
    std::lock_guard lock(retry_->mutex); // waits for an attempt under way
    retry_->alive = false;
    retry_->timer.cancel();
}

bool AppDatabase::prepare(DatabaseQueue& queue) {
    StoreSchema::migrator().migrate(queue);
    bool vacuumed = false;
    try {
        queue.writeWithoutTransaction([&](Connection& db) {
            auto mode = db.prepare("PRAGMA auto_vacuum").scalar();
            const std::int64_t current = mode && mode->integer() ? *mode->integer() : 0;
            if (current == 2) return;
            db.execute("PRAGMA auto_vacuum = INCREMENTAL");
            db.execute("VACUUM");
            vacuumed = true;
            // In WAL mode the rebuilt pages sit in the log; fold them back so
            // the file on disk actually shrinks.
            if (!queue.isInMemory()) db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        });
    } catch (const std::exception& e) {
        log()->warn("switch to incremental auto-vacuum failed, retried next start: {}", e.what());
    }
    return vacuumed;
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

bool AppDatabase::quarantineDatabaseFile(const fs::path& file, Instant now) {
    const std::string suffix = quarantineName(fs::path(), now).string();
    bool all = true;
    for (const auto& path : {file, withSuffix(file, "-wal"), withSuffix(file, "-shm")}) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        bool moved = moveNoReplace(path, withSuffix(path, suffix));
        // An earlier set-aside file of the same second: find a free name.
        for (int n = 1; !moved && n <= 100; ++n)
            moved = moveNoReplace(path, withSuffix(path, suffix + "-" + std::to_string(n)));
        // The history is never deleted; a file that cannot be moved stays.
        if (!moved) log()->error("could not set aside {}", path.filename().string());
        all = all && moved;
    }
    return all;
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

void AppDatabase::watchForDamage(DatabaseQueue& queue, const fs::path& file) {
    auto marked = std::make_shared<bool>(false);
    queue.onDamage([file, marked](const SqlError& e) {
        if (*marked) return;
        *marked = true;
        log()->error("the store file reports damage, checked at the next start: {}", e.what());
        std::ofstream(checkMarkName(file)) << "quick_check\n";
    });
}

std::shared_ptr<AppDatabase> AppDatabase::makeShared(Preferences& preferences, const Clock& clock) {
    return makeShared(Paths::storeFile(), preferences, clock, OpenOptions{});
}

AppDatabase::Opened AppDatabase::openWithRecovery(const fs::path& file, Preferences& preferences, const Clock& clock,
                                                  const OpenOptions& options,
                                                  std::optional<StoreUnavailable> previous) {
    std::error_code ec;
    PrivateFiles::folder(file.parent_path()); // an existing folder is the normal case
    const fs::path mark = checkMarkName(file);
    const auto ready = [&](std::unique_ptr<DatabaseQueue> queue) {
        Opened opened;
        opened.vacuumed = prepare(*queue);
        watchForDamage(*queue, file);
        opened.queue = std::move(queue);
        return opened;
    };
    std::exception_ptr first;
    try {
        auto queue = openOnDisk(file, options);
        if (fs::exists(mark, ec)) checkMarkedFile(*queue, mark);
        return ready(std::move(queue));
    } catch (...) {
        first = std::current_exception();
    }
    if (failureKind(first) != SqlFailureKind::Damaged) {
        // Busy, locked, read-only, full or unreachable: the file may well be
        // fine, so it is left exactly where it is, and nothing says the
        // history was lost.
        const auto why = unavailableReason(first, file);
        // Said once; a retry that fails the same way says nothing new.
        if (why != previous)
            log()->error("On-disk database unavailable ({}); measuring into memory until it opens: {}", rawValue(why),
                         describe(first));
        return Opened{nullptr, false, why};
    }
    log()->error("On-disk database unusable, recovering with a fresh store: {}", describe(first));
    // The history started over only once the damaged file is out of the way.
    if (quarantineDatabaseFile(file, clock.now())) preferences.setInstant(recoveredAtKey, clock.now());
    fs::remove(mark, ec);
    try {
        return ready(openOnDisk(file, options));
    } catch (...) {
        const auto why = unavailableReason(std::current_exception(), file);
        log()->error("Fresh on-disk database also failed ({}); falling back to in-memory for this session: {}",
                     rawValue(why), describe(std::current_exception()));
        return Opened{nullptr, false, why};
    }
}

std::shared_ptr<AppDatabase> AppDatabase::makeShared(const fs::path& file, Preferences& preferences,
                                                     const Clock& clock, const OpenOptions& options) {
    Opened opened = openWithRecovery(file, preferences, clock, options);
    const auto unavailable = opened.unavailable;
    std::shared_ptr<AppDatabase> db;
    if (opened.queue) {
        db.reset(new AppDatabase(std::move(opened), clock));
    } else {
        try {
            db = std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
        } catch (const std::exception& e) {
            log()->critical("in-memory database failed, cannot continue: {}", e.what());
            std::abort();
        }
    }
    db->file_ = file;
    db->preferences_ = &preferences;
    db->options_ = options;
    db->unavailable_ = unavailable;
    if (unavailable && options.retryScheduler && !options.retryDelays.empty()) {
        db->retry_ = std::make_shared<Retry>();
        db->scheduleRetry();
    }
    return db;
}

std::optional<StoreUnavailable> AppDatabase::unavailable() const {
    std::lock_guard lock(stateMutex_);
    return unavailable_;
}

void AppDatabase::scheduleRetry() {
    const auto& delays = options_.retryDelays;
    const Duration delay = delays[std::min(retry_->attempts, delays.size() - 1)];
    retry_->timer = options_.retryScheduler->after(delay, [this, retry = retry_] {
        std::lock_guard lock(retry->mutex);
        if (!retry->alive) return;
        ++retry->attempts;
        if (!reopen()) scheduleRetry();
    });
}

bool AppDatabase::reopen() {
    std::lock_guard reopening(reopenMutex_);
    if (!unavailable()) return !isInMemory();
    Opened opened = openWithRecovery(file_, *preferences_, clock_, options_, unavailable());
    if (!opened.queue) {
        std::lock_guard lock(stateMutex_);
        unavailable_ = opened.unavailable;
        return false;
    }
    std::size_t windows = 0;
    try {
        queue_->takeOver(
            *opened.queue, [&](Connection& memory, WriteContext& disk) { windows = handOver(memory, disk); },
            [&] {
                if (cache_.isWarm()) warmCache(); // now from the file, which holds the older history too
            });
    } catch (...) {
        // Nothing moved: the session stays in memory, whole, for the next try.
        const auto why = unavailableReason(std::current_exception(), file_);
        log()->error("moving the session into the store file failed ({}); still in memory: {}", rawValue(why),
                     describe(std::current_exception()));
        std::lock_guard lock(stateMutex_);
        unavailable_ = why;
        return false;
    }
    if (opened.vacuumed) vacuums_.fetch_add(1);
    {
        std::lock_guard lock(stateMutex_);
        unavailable_.reset();
    }
    log()->info("store: {} opened after all; {} windows measured meanwhile moved into it", file_.string(), windows);
    return true;
}

namespace {
template <class R>
std::vector<R> everyRow(Connection& db) {
    auto st = db.prepare(RecordTable::selectAll<R>());
    return RecordTable::read<R>(st);
}

template <class... R>
void copyRows(Connection& from, Connection& to) {
    (
        [&] {
            for (const auto& record : everyRow<R>(from)) RecordTable::save(to, record);
        }(),
        ...);
}
} // namespace

std::size_t AppDatabase::handOver(Connection& memory, WriteContext& disk) {
    // An open window the file still holds belongs to a run that is over:
    // closed as the start of a run closes it.
    auto abandoned = disk.db.prepare(RecordTable::selectAll<EnergyWindow>() + " WHERE isCompleted = 0");
    for (auto& w : RecordTable::read<EnergyWindow>(abandoned)) {
        if (w.durationSeconds > 0) {
            w.isCompleted = true;
            RecordTable::save(disk.db, w);
        } else {
            disk.db.prepare("DELETE FROM energyWindow WHERE id = ?").bindAll({w.id}).run();
        }
    }
    // This session's rows win over the file's under the same id: they are newer.
    const auto windows = everyRow<EnergyWindow>(memory);
    for (const auto& w : windows) RecordTable::save(disk.db, w);
    for (const auto& session : everyRow<SessionSummary>(memory)) saveSession(disk.db, session);
    copyRows<TTESample, ChargeSummary, BatteryHealthSample, SleepEpisode, SleepBoundarySample, QuitReceiptSample,
             PodPairSample>(memory, disk.db);
    return windows.size();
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
