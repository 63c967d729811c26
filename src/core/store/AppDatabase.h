#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/BatteryHealthSample.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/PodPairSample.h"
#include "core/domain/QuitReceiptSample.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepBoundarySample.h"
#include "core/domain/SleepEpisode.h"
#include "core/domain/TTESample.h"
#include "core/store/DatabaseQueue.h"
#include "core/store/StoreStream.h"
#include "core/store/StoreUnavailable.h"
#include "core/store/WindowCache.h"
#include "core/store/WindowList.h"
#include "core/store/WriteStatus.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"

namespace vantorel {

// The store's single entry point: one SQLite file reached through one serial
// connection queue. One instance per process.
class AppDatabase {
public:
    static constexpr const char* recoveredAtKey = "vantorel.db.recoveredAt";

    // 10 s, doubling up to 5 minutes, then every 5 minutes.
    static std::vector<Duration> defaultRetryDelays();

    struct OpenOptions {
        // How long a statement waits for another process's lock.
        int busyTimeoutMs = 5000;
        // Runs on every on-disk connection right after it is set up (tests).
        std::function<void(Connection&)> afterSetUp;
        // While the store runs in memory, opening the file is tried again on
        // this scheduler after each delay in turn, the last one repeating.
        // Without a scheduler only reopen() tries.
        Scheduler* retryScheduler = nullptr;
        std::vector<Duration> retryDelays = defaultRetryDelays();
    };

    // Opens the store at Paths::storeFile() with recovery. Never fails to the
    // caller: a damaged file is set aside and a fresh one made; when the file
    // cannot be used (full, read-only, in use, unreachable) it is left as it
    // is and the store runs in memory until it can be opened (reopen()).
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

    // --- energy windows and the completed-window cache -----------------------

    // One write: the sample, the completed window (as completed), the open
    // window (as open). The cache follows only after the commit.
    WriteStatus persist(const std::optional<EnergyWindow>& completed, const EnergyWindow& current,
                        const std::optional<TTESample>& tteSample);
    // One transaction: the completed window and, when given, its time-to-empty sample.
    WriteStatus persistCompleted(const EnergyWindow& window, const std::optional<TTESample>& tteSample = std::nullopt);
    // The newest open window that started at most 270 s ago.
    std::optional<EnergyWindow> loadCurrentWindow();
    // Completes (or, without duration, deletes) every open window but `keeping`;
    // true when there was one.
    [[nodiscard]] bool completeAbandonedWindows(const std::optional<EnergyWindow>& keeping);
    std::optional<EnergyWindow> lastCompletedWindow();
    std::optional<EnergyWindow> lastCompletedWindow(Instant before);
    // Completed windows at or after the instant, oldest first; from memory
    // once warm, shared rather than copied.
    WindowList completedWindows(Instant since);
    WindowList completedWindows(const std::vector<std::string>& ids);
    std::optional<Instant> oldestCompletedTimestamp();
    WriteStatus deleteWindows(Instant olderThan);
    // Deletes all windows, sessions and quit receipts, then compacts the file.
    WriteStatus eraseMeasurements();
    // The number of completed windows, on change.
    StoreStream<std::int64_t> completedWindowsStream();
    // A change token of the sessions (count | latest end | measured seconds), on change.
    StoreStream<std::string> sessionSummaryStream();

    // --- sessions, charges, health, sleep, receipts ---------------------------

    // Folds the session with every stored one it overlaps, then saves the result.
    WriteStatus save(const SessionSummary& session);
    std::vector<SessionSummary> allSessionSummaries();
    std::optional<Instant> firstSessionDate();
    WriteStatus save(const ChargeSummary& charge);
    std::vector<ChargeSummary> chargeSummaries(std::optional<Instant> since);
    WriteStatus save(const BatteryHealthSample& healthSample);
    // The newest `limit` samples, oldest first.
    std::vector<BatteryHealthSample> healthSamples(int limit);
    WriteStatus save(const std::vector<SleepEpisode>& sleepEpisodes);
    std::vector<SleepEpisode> sleepEpisodes();
    WriteStatus save(const std::vector<SleepBoundarySample>& sleepBoundarySamples);
    // Oldest first.
    std::vector<SleepBoundarySample> sleepBoundarySamples();
    WriteStatus save(const QuitReceiptSample& quitReceiptSample);
    std::vector<QuitReceiptSample> measuredManualQuits();
    std::vector<QuitReceiptSample> poolConfirmedQuits(double minimumDropWatts);
    std::vector<QuitReceiptSample> quitReceiptSamplesAwaitingManaged();
    WriteStatus deleteTTESamples(Instant olderThan);
    WriteStatus deletePodPairSamples(Instant olderThan);

    WindowCache& cache() { return cache_; }
    bool isInMemory() const { return queue_->isInMemory(); }
    // Why the session runs in memory while the file is kept; none on disk,
    // and none for a store that was made in memory on purpose.
    std::optional<StoreUnavailable> unavailable() const;
    // While in memory: opens the file, moves everything measured meanwhile
    // into it in one transaction and carries on there. True once on disk.
    // Any thread; the retry timer calls it too.
    bool reopen();
    DatabaseQueue& queue() { return *queue_; }
    // How many times this instance rebuilt the file with VACUUM.
    int vacuumCount() const { return vacuums_.load(); }

    // The set-aside name of a file that failed to open: "<file>.corrupt-<seconds>".
    static std::filesystem::path quarantineName(const std::filesystem::path& file, Instant now);
    // A damage met after a good open leaves this mark beside the file; the
    // next start checks the marked file and sets it aside if it is damaged.
    static std::filesystem::path checkMarkName(const std::filesystem::path& file);

private:
    // A file queue ready for use (migrated), or why the file could not be used.
    struct Opened {
        std::unique_ptr<DatabaseQueue> queue;
        bool vacuumed = false;
        std::optional<StoreUnavailable> unavailable;
    };
    struct Retry;

    AppDatabase(Opened opened, const Clock& clock);
    // Migrations, then the one-time switch to incremental auto-vacuum; true
    // when that switch rebuilt the file.
    static bool prepare(DatabaseQueue& queue);
    // Opens the file, setting a damaged one aside for a fresh one; a file
    // that is only unusable is left untouched. `previous`: why the last try
    // failed, which is not logged again.
    static Opened openWithRecovery(const std::filesystem::path& file, Preferences& preferences, const Clock& clock,
                                   const OpenOptions& options,
                                   std::optional<StoreUnavailable> previous = std::nullopt);
    static std::unique_ptr<DatabaseQueue> openOnDisk(const std::filesystem::path& file, const OpenOptions& options);
    static void checkMarkedFile(DatabaseQueue& queue, const std::filesystem::path& mark);
    static void watchForDamage(DatabaseQueue& queue, const std::filesystem::path& file);
    // True when every file present was moved aside.
    static bool quarantineDatabaseFile(const std::filesystem::path& file, Instant now);
    // Copies every row of the in-memory store into the file; the number of
    // windows moved.
    static std::size_t handOver(Connection& memory, WriteContext& disk);
    static void saveSession(Connection& db, const SessionSummary& session);
    void scheduleRetry();

    std::vector<WindowCache::Ref> warmCache();

    std::unique_ptr<DatabaseQueue> queue_;
    const Clock& clock_;
    WindowCache cache_;
    std::atomic<int> vacuums_{0};

    // What reopen() needs; set by makeShared.
    std::filesystem::path file_;
    Preferences* preferences_ = nullptr;
    OpenOptions options_;
    mutable std::mutex stateMutex_;
    std::optional<StoreUnavailable> unavailable_;
    std::mutex reopenMutex_;
    std::shared_ptr<Retry> retry_;
};

} // namespace vantorel
