#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/analysis/SessionGap.h"
#include "core/domain/SleepEpisode.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"
#include "core/viewmodel/SelectedNight.h"

namespace vantorel {

class AppDatabase;
class StatsNavigation;

// The sleep log known to the view model (stored episodes loaded once, the
// system log read again only when it may hold something new) and the
// opening of a night once that log covers it. Main-thread object; the store
// and the system log are read, and read episodes written, on the queue.
class NightsModel {
public:
    using ReadEpisodes = std::function<std::vector<SleepEpisode>()>;
    // The night to open, or nothing.
    using NightRequest = std::optional<SelectedNight>;

    static constexpr double readInterval = 86'400;

    // `readEpisodes` reads the system's power log (blocking; run on the queue).
    NightsModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor, const Clock& clock,
                StatsNavigation& navigation, ReadEpisodes readEpisodes);
    NightsModel(const NightsModel&) = delete;
    NightsModel& operator=(const NightsModel&) = delete;

    // Ordered by date, oldest first.
    Observable<std::vector<SleepEpisode>>& sleepEpisodes() { return sleepEpisodes_; }
    bool sleepEpisodesLoaded() const { return loaded_; }
    std::optional<Instant> sleepEpisodesReadAt() const { return readAt_; }
    std::optional<Instant> sleepEpisodesAskedUpTo() const { return askedUpTo_; }

    // Asks to open the night of the gap; it opens once the log covers it.
    void requestNight(const SessionGap& gap);
    // Makes sure the log covers the date; true when the answer comes later
    // (a read began, or the stored episodes are still loading).
    bool refreshSleepEpisodesIfNeeded(std::optional<Instant> covering);
    // Opens the pending night if the known episodes summarise it.
    void resolvePendingNight();
    // Loads the stored episodes once, on the queue.
    void loadStoredSleepEpisodesIfNeeded();
    // Main: the stored episodes as someone else read them; taken only while
    // nothing was loaded yet, so later reads of the log are never replaced.
    void storedSleepEpisodesRead(std::vector<SleepEpisode> stored);

    static NightRequest nightRequest(const SessionGap& gap, const std::vector<SleepEpisode>& episodes);
    // Read episodes replace known ones of the same date and kind.
    static std::vector<SleepEpisode> merged(const std::vector<SleepEpisode>& known,
                                            const std::vector<SleepEpisode>& read);

private:
    bool decide(std::optional<Instant> covering);
    void storedLoaded(std::vector<SleepEpisode> stored);
    void readFinished(std::vector<SleepEpisode> read);

    AppDatabase& appDatabase_;
    Executor& queue_;
    Executor& main_;
    const Clock& clock_;
    StatsNavigation& navigation_;
    ReadEpisodes readEpisodes_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    Observable<std::vector<SleepEpisode>> sleepEpisodes_;
    std::optional<Instant> readAt_;
    std::optional<Instant> askedUpTo_;
    bool loadStarted_ = false;
    bool loaded_ = false;
    // A refresh asked for before the stored episodes were in: decided once
    // they are, against the newest of them.
    bool waiting_ = false;
    std::optional<Instant> waitingFor_;
};

} // namespace vantorel
