#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/ChargeSummary.h"
#include "core/domain/SessionSummary.h"
#include "core/store/WriteStatus.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/support/Observable.h"
#include "core/viewmodel/JournalDestination.h"

namespace vantorel {

class AppDatabase;
class StatsModel;
class StatsNavigation;

// The journal of battery sessions and charges, the answers built on it, and
// the erase of the stored measurements. Main-thread object; every store
// read and write runs on the processing queue.
class JournalModel {
public:
    struct Hooks {
        // Queue: forget the tracked battery session and its last observation.
        std::function<void()> resetSession;
        // Main: reload the measured quit savings.
        std::function<void()> refreshSavings;
        // Main: drop the quit receipt shown.
        std::function<void()> clearQuitReceipt;
    };

    // `storeFile` is the store's file, whose size (with its -wal and -shm
    // files) is shown beside the erase action.
    JournalModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor, const Clock& clock,
                 StatsModel& stats, StatsNavigation& navigation, std::filesystem::path storeFile, Hooks hooks = {});
    JournalModel(const JournalModel&) = delete;
    JournalModel& operator=(const JournalModel&) = delete;

    Observable<std::vector<SessionSummary>>& sessions() { return sessions_; }
    Observable<std::optional<Instant>>& sessionsSince() { return sessionsSince_; }
    Observable<std::vector<ChargeSummary>>& chargeSummaries() { return chargeSummaries_; }
    Observable<std::int64_t>& storageBytes() { return storageBytes_; }

    // Any thread: reloads the journal on the queue and publishes it.
    void refreshJournal();

    std::optional<std::string> runningSessionID(Instant now) const;
    // The newest session that is not the running one.
    std::optional<SessionSummary> previousSession(Instant now) const;
    // On mains, the session that ended last; nothing on battery.
    std::optional<SessionSummary> lastSessionReceipt(bool isRunningOnBattery) const;
    std::optional<SessionSummary> selectedSession() const;

    void openSessionFromJournal(const SessionSummary& summary, Instant now);
    static JournalDestination journalDestination(const std::string& sessionID,
                                                 const std::optional<std::string>& runningID);

    // Erases windows, sessions and quit receipts (charges, sleep and health
    // stay), compacts the file, and shows what the store then holds. `done`
    // gets the store's outcome on the main thread.
    void eraseMeasurements(std::function<void(const WriteStatus&)> done = {});

    // The store's size in megabytes or gigabytes; empty below one byte.
    std::string storageSize(const LocaleContext& context = LocaleContext::current()) const;
    static std::string storageSize(std::int64_t bytes, const LocaleContext& context = LocaleContext::current());

private:
    struct Journal {
        std::vector<SessionSummary> sessions;
        std::optional<Instant> since;
        std::vector<ChargeSummary> charges;
        std::int64_t bytes = 0;
    };
    static Journal read(AppDatabase& db, const std::filesystem::path& file, Instant now);
    void apply(Journal journal);

    AppDatabase& appDatabase_;
    Executor& queue_;
    Executor& main_;
    const Clock& clock_;
    StatsModel& stats_;
    StatsNavigation& navigation_;
    std::filesystem::path storeFile_;
    Hooks hooks_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    Observable<std::vector<SessionSummary>> sessions_;
    Observable<std::optional<Instant>> sessionsSince_;
    Observable<std::vector<ChargeSummary>> chargeSummaries_;
    Observable<std::int64_t> storageBytes_{0};
};

} // namespace vantorel
