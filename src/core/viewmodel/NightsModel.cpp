/*
 * Keeps the view's sleep-episode list and opens a requested night once that list covers it. Stored
 * episodes are loaded once from the database on the processing queue. The system log is read again
 * through readEpisodes only when a covering date is newer than anything known or asked for, or
 * when a day has passed since the last read. Queue work posts its result back to the main
 * executor, and every posted closure checks the life_ token first.
 */
#include "core/viewmodel/NightsModel.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/analysis/NightSummary.h"
#include "core/store/AppDatabase.h"
#include "core/viewmodel/StatsNavigation.h"

namespace vantorel {

NightsModel::NightsModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor,
                         const Clock& clock, StatsNavigation& navigation, ReadEpisodes readEpisodes)
    : appDatabase_(appDatabase), queue_(processingQueue), main_(mainExecutor), clock_(clock),
      navigation_(navigation), readEpisodes_(std::move(readEpisodes)) {}

// The gap is parked first. If no load or read starts, the night is resolved at once from the known
// episodes; otherwise storedLoaded or readFinished resolves it.
void NightsModel::requestNight(const SessionGap& gap) {
    navigation_.pendingNight().set(gap);
    if (!refreshSleepEpisodesIfNeeded(gap.endedAt)) resolvePendingNight();
}

void NightsModel::loadStoredSleepEpisodesIfNeeded() {
    if (loadStarted_) return;
    loadStarted_ = true;
    std::weak_ptr<int> life = life_;
    queue_.post([this, life, db = &appDatabase_, main = &main_] {
        if (life.expired()) return;
        auto stored = db->sleepEpisodes();
        main->post([this, life, stored = std::move(stored)]() mutable {
            if (!life.expired()) storedLoaded(std::move(stored));
        });
    });
}

void NightsModel::storedSleepEpisodesRead(std::vector<SleepEpisode> stored) {
    // Once episodes are loaded, another copy is ignored. Setting loadStarted_ keeps the database
    // load from being started as well.
    if (loaded_) return;
    loadStarted_ = true;
    storedLoaded(std::move(stored));
}

void NightsModel::storedLoaded(std::vector<SleepEpisode> stored) {
    loaded_ = true;
    sleepEpisodes_.set(std::move(stored));
    // Only a refresh requested while loading is decided here, using the latest covering date
    // gathered in the meantime.
    if (!waiting_) return;
    waiting_ = false;
    const auto covering = std::exchange(waitingFor_, std::nullopt);
    // When decide starts no read, the pending night is resolved against the stored episodes alone.
    if (!decide(covering)) resolvePendingNight();
}

bool NightsModel::refreshSleepEpisodesIfNeeded(std::optional<Instant> covering) {
    loadStoredSleepEpisodesIfNeeded();
    if (!loaded_) {
        waiting_ = true;
        // Keeps the latest covering date requested while waiting. A request with no date leaves an
        // earlier date in place.
        if (covering && (!waitingFor_ || *covering > *waitingFor_)) waitingFor_ = covering;
        return true;
    }
    return decide(covering);
}

bool NightsModel::decide(std::optional<Instant> covering) {
    const Instant now = clock_.now();
    // The log is stale when it was never read, or when readInterval seconds have passed since the
    // last read started. For example, 86399 s after that start it is still fresh.
    const bool stale = !readAt_ || now.secondsSince(*readAt_) >= readInterval;
    if (!covering) {
        if (!stale) return false;
    } else {
        const auto known = sleepEpisodes_.get();
        // A date is newer when it lies after the newest known episode and after any date already
        // requested. Repeating the same date therefore starts one read, not one per call.
        const bool newer = (known.empty() || known.back().date < *covering) && (!askedUpTo_ || *askedUpTo_ < *covering);
        if (newer) askedUpTo_ = covering;
        else if (!stale) return false;
    }

    // A read counts from its start: one that fails still holds off the next.
    readAt_ = now;
    std::weak_ptr<int> life = life_;
    queue_.post([this, life, main = &main_, read = readEpisodes_] {
        if (life.expired()) return;
        // Without a reader the result is empty, which only resolves the pending night.
        auto episodes = read ? read() : std::vector<SleepEpisode>{};
        main->post([this, life, episodes = std::move(episodes)]() mutable {
            if (!life.expired()) readFinished(std::move(episodes));
        });
    });
    return true;
}

void NightsModel::readFinished(std::vector<SleepEpisode> read) {
    // An empty read leaves the list unchanged and is not saved.
    if (!read.empty()) {
        sleepEpisodes_.set(merged(sleepEpisodes_.get(), read));
        std::weak_ptr<int> life = life_;
        // The save runs on the queue with its own copy of the read episodes.
        queue_.post([life, db = &appDatabase_, read] {
            if (life.expired()) return;
            auto status = db->save(read);
            (void)status; // logged by the store; the episodes are known all the same
        });
    }
    resolvePendingNight();
}

std::vector<SleepEpisode> NightsModel::merged(const std::vector<SleepEpisode>& known,
                                              const std::vector<SleepEpisode>& read) {
    using Key = std::pair<Instant, SleepEpisode::Kind>;
    std::map<Key, SleepEpisode> byKey;
    // Known episodes go in first, and read ones overwrite them on the same date and kind. Among
    // duplicate known episodes, the first one is kept.
    for (const auto& e : known) byKey.try_emplace(Key{e.date, e.kind}, e);
    for (const auto& e : read) byKey.insert_or_assign(Key{e.date, e.kind}, e);
    std::vector<SleepEpisode> out;
    out.reserve(byKey.size());
    for (auto& [key, e] : byKey) out.push_back(std::move(e));
    return out; // the map's order is by date
}

NightsModel::NightRequest NightsModel::nightRequest(const SessionGap& gap, const std::vector<SleepEpisode>& episodes) {
    auto summary = NightSummary::make(episodes, gap.startedAt, gap.endedAt);
    if (!summary) return std::nullopt;
    return SelectedNight{gap, std::move(*summary)};
}

void NightsModel::resolvePendingNight() {
    const auto gap = navigation_.pendingNight().get();
    if (!gap) return;
    // The pending night is cleared before the summary is tried, so a night that cannot be
    // summarised is dropped rather than retried.
    navigation_.pendingNight().set(std::nullopt);
    auto night = nightRequest(*gap, sleepEpisodes_.get());
    if (!night) return;
    // The history tab is selected before the night is set.
    navigation_.statsTab().set(StatsTab{StatsTab::history});
    navigation_.setSelectedNight(std::move(night));
}

} // namespace vantorel
