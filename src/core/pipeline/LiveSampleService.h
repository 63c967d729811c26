#pragma once

#include <functional>
#include <optional>

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/LiveShares.h"
#include "core/pipeline/LiveSampleServiceProtocol.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"

namespace vantorel {

// Holds the latest live figure between the measuring loop and the views: the
// shares of the applications on battery, or the breakdown of the machine's
// watts on mains, never both. A figure is shown for 90 s after it was
// measured. Main thread only; observers hear only of real changes.
class LiveSampleService final : public LiveSampleServiceProtocol {
public:
    static constexpr double freshSeconds = 90;
    // A window that just opened keeps showing the last figure, however old,
    // until the tick its opening asked for replaces it.
    static constexpr double watcherGraceSeconds = 10;

    LiveSampleService() = default;
    LiveSampleService(const LiveSampleService&) = delete;
    LiveSampleService& operator=(const LiveSampleService&) = delete;

    void noteWatcherArrived(Instant at) override;
    void update(const ACPowerBreakdown& breakdown, Instant at) override;
    void update(const LiveShares& liveShares, Instant at) override;
    void clear() override;

    // The figure to show at `now`, if it is still fresh.
    std::optional<ACPowerBreakdown> fresh(Instant now) const;
    LiveShares freshLiveShares(Instant now) const;

    std::optional<ACPowerBreakdown> breakdown() const { return breakdown_.get(); }
    LiveShares liveShares() const { return liveShares_.get(); }
    std::optional<Instant> sampledAt() const { return sampledAt_.get(); }

    [[nodiscard]] Subscription observeBreakdown(std::function<void(const std::optional<ACPowerBreakdown>&)> cb) {
        return breakdown_.subscribe(std::move(cb));
    }
    [[nodiscard]] Subscription observeLiveShares(std::function<void(const LiveShares&)> cb) {
        return liveShares_.subscribe(std::move(cb));
    }
    [[nodiscard]] Subscription observeSampledAt(std::function<void(const std::optional<Instant>&)> cb) {
        return sampledAt_.subscribe(std::move(cb));
    }

private:
    bool isFresh(Instant now) const;

    Observable<std::optional<ACPowerBreakdown>> breakdown_;
    Observable<LiveShares> liveShares_{LiveShares::empty()};
    Observable<std::optional<Instant>> sampledAt_;
    // When a window last opened and asked for a figure, if none came since.
    Observable<std::optional<Instant>> openedAt_;
};

} // namespace vantorel
