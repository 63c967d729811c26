#include "core/viewmodel/StatsModel.h"

#include "core/pipeline/BatterySessionBuilder.h"
#include "core/store/AppDatabase.h"
#include "core/viewmodel/StatsBuckets.h"

namespace vantorel {
namespace {

constexpr double kNoSessionLookback = 172'800; // two days
constexpr double kSessionLead = 90;            // one window before the session start
constexpr double kChargeDay = 86'400;
constexpr int kScopeMinWindows = 1;
constexpr int kBucketMinWindows = 2;

} // namespace

StatsModel::StatsModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor,
                       const Clock& clock, MakeConsumption makeConsumption, Hooks hooks)
    : appDatabase_(appDatabase), queue_(processingQueue), main_(mainExecutor), clock_(clock),
      makeConsumption_(std::move(makeConsumption)), hooks_(std::move(hooks)) {}

StatsModel::~StatsModel() = default;

void StatsModel::refreshStats() {
    std::weak_ptr<int> life = life_;
    // The queue work touches only the collaborators, which outlive the model,
    // and copies of the functions; the result comes back to the main thread.
    queue_.post([this, life, db = &appDatabase_, main = &main_, clock = &clock_, make = makeConsumption_,
                 sessionStart = hooks_.sessionStart] {
        if (life.expired()) return;
        const Instant now = clock->now();
        // The session start belongs to the queue, so it is read here.
        const auto start = sessionStart ? sessionStart() : std::nullopt;
        const Instant since = start ? start->addingSeconds(-kSessionLead) : now.addingSeconds(-kNoSessionLookback);
        // The store's shared windows are used as they are: a copy of two days
        // of process lists would cost more than everything else here.
        const WindowList windows = db->completedWindows(since);
        const auto sessions = BatterySessionBuilder::sessions(windows, now);
        auto buckets = StatsBuckets::buckets(windows, sessions, now);
        auto series = ChargeSeries::make(db->completedWindows(now.addingSeconds(-kChargeDay)));
        std::optional<ConsumptionViewModel> consumption;
        if (make) consumption = make(StatsBuckets::usableWindows(windows, sessions, now), kScopeMinWindows);
        main->post([this, life, buckets = std::move(buckets), consumption = std::move(consumption),
                    series = std::move(series)]() mutable {
            if (life.expired()) return;
            statsBuckets_.set(std::move(buckets));
            statsConsumption_.set(std::move(consumption));
            chargeSeriesDay_.set(std::move(series));
        });
    });
    // Posted after the statistics work, so its queue work runs after it.
    if (hooks_.refreshJournal) hooks_.refreshJournal();
}

void StatsModel::setStatsWindowOpen(bool open) {
    const bool wasOpen = isStatsWindowOpen_.get();
    isStatsWindowOpen_.set(open);
    if (open && !wasOpen && hooks_.windowOpened) hooks_.windowOpened();
    if (open == wasOpen) return;

    std::weak_ptr<int> life = life_;
    if (hooks_.visibilityChanged)
        main_.post([life, notify = hooks_.visibilityChanged, open] {
            if (!life.expired()) notify(open);
        });
    if (hooks_.queueOpenChanged)
        queue_.post([life, onQueue = hooks_.queueOpenChanged, open] {
            if (!life.expired()) onQueue(open);
        });
    if (open) {
        refreshStats();
        if (hooks_.refreshConsumption) hooks_.refreshConsumption();
    }
}

void StatsModel::setSelectedStatsBucket(std::optional<Instant> id) {
    const auto old = selectedStatsBucket_.get();
    selectedStatsBucket_.set(id);
    if (old != id) rebuildBucketConsumption();
}

void StatsModel::rebuildBucketConsumption() {
    const auto selected = selectedStatsBucket_.get();
    const auto buckets = statsBuckets_.get();
    const StatsBucket* bucket = nullptr;
    if (selected)
        for (const auto& b : buckets)
            if (b.id == *selected) bucket = &b;
    if (!bucket) {
        bucketConsumption_.set(std::nullopt);
        return;
    }
    std::weak_ptr<int> life = life_;
    queue_.post([this, life, db = &appDatabase_, main = &main_, make = makeConsumption_, ids = bucket->windowIDs,
                 at = *selected] {
        if (life.expired()) return;
        std::optional<ConsumptionViewModel> list;
        if (make) list = make(db->completedWindows(ids), kBucketMinWindows);
        main->post([this, life, at, list = std::move(list)]() mutable {
            if (life.expired()) return;
            // Another bucket was chosen meanwhile: this result is stale.
            if (selectedStatsBucket_.get() != at) return;
            bucketConsumption_.set(std::move(list));
        });
    });
}

} // namespace vantorel
