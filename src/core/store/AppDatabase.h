#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/DatabaseQueue.h"
#include "core/store/WriteStatus.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"

namespace vantorel {

// The store's single entry point: one SQLite file reached through one serial
// connection queue. One instance per process.
class AppDatabase {
public:
    static constexpr const char* recoveredAtKey = "vantorel.db.recoveredAt";

    struct OpenOptions {
        // How long a statement waits for another process's lock.
        int busyTimeoutMs = 5000;
        // Runs on every on-disk connection right after it is set up (tests).
        std::function<void(Connection&)> afterSetUp;
    };

    // Opens the store at Paths::storeFile() with recovery. Never fails to the
    // caller: a damaged file is set aside and a fresh one made; when the disk
    // cannot be used the store runs in memory for this session.
    static std::shared_ptr<AppDatabase> makeShared(Preferences& preferences, const Clock& clock = SystemClock::shared());
    static std::shared_ptr<AppDatabase> makeShared(const std::filesystem::path& file, Preferences& preferences,
                                                   const Clock& clock, const OpenOptions& options);

    // Wraps an opened queue: cold cache, migrations, then the one-time switch
    // to incremental auto-vacuum. Throws what the migrations throw.
    AppDatabase(std::unique_ptr<DatabaseQueue> queue, const Clock& clock);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // Bytes of the store and its -wal and -shm files; a missing file counts 0.
    static std::int64_t storageBytes();
    static std::int64_t storageBytes(const std::filesystem::path& file);

    // Gives free pages back to the file system.
    WriteStatus reclaimSpace();

    bool isInMemory() const { return queue_->isInMemory(); }
    DatabaseQueue& queue() { return *queue_; }
    // How many times this instance rebuilt the file with VACUUM.
    int vacuumCount() const { return vacuums_.load(); }

    // The set-aside name of a file that failed to open: "<file>.corrupt-<seconds>".
    static std::filesystem::path quarantineName(const std::filesystem::path& file, Instant now);

private:
    void enableIncrementalVacuum();
    static std::unique_ptr<DatabaseQueue> openOnDisk(const std::filesystem::path& file, const OpenOptions& options);
    static void quarantineDatabaseFile(const std::filesystem::path& file, Instant now);

    std::unique_ptr<DatabaseQueue> queue_;
    const Clock& clock_;
    std::atomic<int> vacuums_{0};
};

} // namespace vantorel
