/*
 * Keeps the main thread's copy of the battery journal (sessions, first session date, charges and
 * store size), each in an Observable. A refresh runs read on the processing queue and posts the
 * result to the main executor, where apply sets the observables. The erase follows the same path
 * after writing. Queued work holds only a weak reference to life_, so once the model is destroyed,
 * tasks still waiting skip their work.
 */
#include "core/viewmodel/JournalModel.h"

#include "core/analysis/SessionFeed.h"
#include "core/design/IcuNumbers.h"
#include "core/pipeline/BatterySessionBuilder.h"
#include "core/store/AppDatabase.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"

namespace vantorel {

JournalModel::JournalModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor,
                           const Clock& clock, StatsModel& stats, StatsNavigation& navigation,
                           std::filesystem::path storeFile, Hooks hooks)
    : appDatabase_(appDatabase), queue_(processingQueue), main_(mainExecutor), clock_(clock), stats_(stats),
      navigation_(navigation), storeFile_(std::move(storeFile)), hooks_(std::move(hooks)) {}

JournalModel::Journal JournalModel::read(AppDatabase& db, const std::filesystem::path& file, Instant now) {
    Journal j;
    // SessionFeed::visible trims all stored summaries to what is shown at `now`.
    j.sessions = SessionFeed::visible(db.allSessionSummaries(), now);
    j.since = db.firstSessionDate();
    // Charges are read from the first session date on; with no session, `since` is empty and
    // passed as such.
    j.charges = db.chargeSummaries(j.since);
    // While the session is in memory the file is not this store's; once it
    // opens after all, it is.
    j.bytes = db.isInMemory() ? 0 : AppDatabase::storageBytes(file);
    return j;
}

// Runs on the main executor, setting the four observables in this order.
void JournalModel::apply(Journal journal) {
    sessions_.set(std::move(journal.sessions));
    sessionsSince_.set(journal.since);
    chargeSummaries_.set(std::move(journal.charges));
    storageBytes_.set(journal.bytes);
}

void JournalModel::refreshJournal() {
    std::weak_ptr<int> life = life_;
    queue_.post([this, life, db = &appDatabase_, main = &main_, clock = &clock_, file = storeFile_] {
        // Checked on both threads, because the model may be destroyed between the queue task and
        // the main task.
        if (life.expired()) return;
        auto journal = read(*db, file, clock->now());
        main->post([this, life, journal = std::move(journal)]() mutable {
            if (!life.expired()) apply(std::move(journal));
        });
    });
}

std::optional<std::string> JournalModel::runningSessionID(Instant now) const {
    return BatterySessionBuilder::runningID(sessions_.get(), now);
}

std::optional<SessionSummary> JournalModel::previousSession(Instant now) const {
    const auto all = sessions_.get();
    const auto running = BatterySessionBuilder::runningID(all, now);
    // Returns the first summary in list order that is not the running one; with no running
    // session, that is simply the first.
    for (const auto& s : all)
        if (!running || s.id != *running) return s;
    return std::nullopt;
}

std::optional<SessionSummary> JournalModel::lastSessionReceipt(bool isRunningOnBattery) const {
    if (isRunningOnBattery) return std::nullopt;
    const auto all = sessions_.get();
    // The first summary of the list is taken as the last session; an empty journal gives nothing.
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<SessionSummary> JournalModel::selectedSession() const {
    const auto id = navigation_.selectedSessionID().get();
    if (!id) return std::nullopt;
    // A selected id that is no longer in the journal gives nothing.
    for (const auto& s : sessions_.get())
        if (s.id == *id) return s;
    return std::nullopt;
}

JournalDestination JournalModel::journalDestination(const std::string& sessionID,
                                                    const std::optional<std::string>& runningID) {
    if (runningID && *runningID == sessionID) return {JournalDestination::Running{}};
    return {JournalDestination::Stored{sessionID}};
}

void JournalModel::openSessionFromJournal(const SessionSummary& summary, Instant now) {
    const auto destination = journalDestination(summary.id, runningSessionID(now));
    // The running session is not opened by id; its selection is cleared and the session tab is
    // shown instead.
    if (destination.isRunning()) {
        navigation_.selectedSessionID().set(std::nullopt);
        navigation_.statsTab().set(StatsTab{StatsTab::session});
    } else {
        navigation_.selectedSessionID().set(summary.id);
    }
}

void JournalModel::eraseMeasurements(std::function<void(const WriteStatus&)> done) {
    std::weak_ptr<int> life = life_;
    // The write, the VACUUM and the reads all run on the queue; the main
    // thread goes from the old journal to what the store then holds in one
    // step, with no blank list in between.
    queue_.post([this, life, db = &appDatabase_, main = &main_, clock = &clock_, file = storeFile_,
                 resetSession = hooks_.resetSession, done = std::move(done)]() mutable {
        if (life.expired()) return;
        auto status = db->eraseMeasurements();
        // A failed delete leaves the windows in place, and the session with them.
        const bool erased = !db->oldestCompletedTimestamp();
        // The tracked session is reset on the queue, before the journal is read again.
        if (erased && resetSession) resetSession();
        auto journal = read(*db, file, clock->now());
        main->post([this, life, erased, status = std::move(status), journal = std::move(journal),
                    done = std::move(done)]() mutable {
            if (life.expired()) return;
            // The quit receipt and stats buckets are cleared only after a real erase; on failure
            // they keep what they showed.
            if (erased) {
                if (hooks_.clearQuitReceipt) hooks_.clearQuitReceipt();
                stats_.statsBuckets().set({});
            }
            apply(std::move(journal));
            if (hooks_.refreshSavings) hooks_.refreshSavings();
            stats_.refreshStats();
            // done comes last, after the new journal is applied and the stats refresh is started.
            if (done) done(status);
        });
    });
}

std::string JournalModel::storageSize(const LocaleContext& context) const {
    return storageSize(storageBytes_.get(), context);
}

std::string JournalModel::storageSize(std::int64_t bytes, const LocaleContext& context) {
    if (bytes < 1) return "";
    // Decimal units as file sizes are shown: MB with at most one digit, GB
    // with at most two.
    const double mb = static_cast<double>(bytes) / 1e6;
    // Example: 1,234,567,890 bytes is about 1234.6 MB, at least 1000, so it shows as about 1.23
    // GB; 2,500,000 bytes shows as 2.5 MB.
    const bool gb = mb >= 1000;
    const auto number = gb ? IcuNumbers::format(mb / 1000, context.locale, IcuNumbers::Style::UpToTwoDigits)
                           : IcuNumbers::format(mb, context.locale, IcuNumbers::Style::UpToOneDigit);
    // A failed number format gives an empty text, the same as a zero size.
    if (!number) return "";
    return *number + (gb ? " GB" : " MB");
}

} // namespace vantorel
