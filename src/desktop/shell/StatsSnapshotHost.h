#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "desktop/stats/StatsSnapshot.h"

namespace vantorel {

class ContentViewModel;
class LiveSampleService;

// Feeds the statistics window: what the content view model and the live
// sample hold now, as one snapshot, handed over at once and again whenever
// something it reads changes. Changes that come in one burst (one turn of the
// main loop) give one new snapshot. Main thread only.
class StatsSnapshotHost {
public:
    using Deliver = std::function<void(StatsSnapshot)>;

    // `main` runs the rebuild after a burst; `deliver` takes each snapshot.
    StatsSnapshotHost(ContentViewModel& model, LiveSampleService& liveSample, Executor& main,
                      const Clock& clock, Deliver deliver);
    StatsSnapshotHost(const StatsSnapshotHost&) = delete;
    StatsSnapshotHost& operator=(const StatsSnapshotHost&) = delete;

    // The snapshot of what the model holds at `now`.
    static StatsSnapshot read(ContentViewModel& model, const LiveSampleService& liveSample, Instant now);

    // Asks for a new snapshot once the current burst is over.
    void changed();

private:
    void rebuild();

    ContentViewModel& model_;
    LiveSampleService& liveSample_;
    Executor& main_;
    const Clock& clock_;
    Deliver deliver_;
    bool pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel
