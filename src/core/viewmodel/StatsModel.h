#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/analysis/ChargeSeries.h"
#include "core/store/WindowList.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/StatsBucket.h"

namespace vantorel {

class AppDatabase;

// The statistics window's overview data: the buckets of the current battery
// session, the consumption of the whole scope and of a chosen bucket, and
// the last day's charge curve. Main-thread object; store reads and rebuilds
// run on the processing queue and come back through the main executor.
class StatsModel {
public:
    // The consumption list of a set of windows (the popover's builder).
    using MakeConsumption = std::function<ConsumptionViewModel(const WindowList& windows, int minWindows)>;

    // What the hosting view model does around the window's opening. Every
    // hook may be empty.
    struct Hooks {
        // Queue: the start of the tracked battery session, if any.
        std::function<std::optional<Instant>()> sessionStart;
        // Main: the window just opened (read the biography, record the
        // month's health sample, count the opening).
        std::function<void()> windowOpened;
        // Main, later turn: tell the visibility service.
        std::function<void(bool)> visibilityChanged;
        // Queue: the queue's copy of the flag, and a parked battery sample.
        std::function<void(bool)> queueOpenChanged;
        // Main: the popover's consumption refresh.
        std::function<void()> refreshConsumption;
        // Main: the journal reload that ends every statistics refresh.
        std::function<void()> refreshJournal;
    };

    StatsModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor, const Clock& clock,
               MakeConsumption makeConsumption, Hooks hooks = {});
    ~StatsModel();
    StatsModel(const StatsModel&) = delete;
    StatsModel& operator=(const StatsModel&) = delete;

    Observable<std::vector<StatsBucket>>& statsBuckets() { return statsBuckets_; }
    Observable<std::optional<Instant>>& selectedStatsBucket() { return selectedStatsBucket_; }
    Observable<std::optional<ConsumptionViewModel>>& bucketConsumption() { return bucketConsumption_; }
    Observable<std::optional<ConsumptionViewModel>>& statsConsumption() { return statsConsumption_; }
    Observable<std::optional<ChargeSeries>>& chargeSeriesDay() { return chargeSeriesDay_; }
    Observable<bool>& isStatsWindowOpen() { return isStatsWindowOpen_; }

    // Main thread. Both run their follow-up even when the value is unchanged.
    void setStatsWindowOpen(bool open);
    void setSelectedStatsBucket(std::optional<Instant> id);

    // Main thread: recompute buckets, scope consumption and the day's charge
    // curve, then reload the journal.
    void refreshStats();

private:
    void rebuildBucketConsumption();

    AppDatabase& appDatabase_;
    Executor& queue_;
    Executor& main_;
    const Clock& clock_;
    MakeConsumption makeConsumption_;
    Hooks hooks_;
    // Main-thread closures hold this weakly and do nothing once it is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    Observable<std::vector<StatsBucket>> statsBuckets_;
    Observable<std::optional<Instant>> selectedStatsBucket_;
    Observable<std::optional<ConsumptionViewModel>> bucketConsumption_;
    Observable<std::optional<ConsumptionViewModel>> statsConsumption_;
    Observable<std::optional<ChargeSeries>> chargeSeriesDay_;
    Observable<bool> isStatsWindowOpen_{false};
};

} // namespace vantorel
