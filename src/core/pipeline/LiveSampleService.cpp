/*
 * Keeps the latest battery shares or mains breakdown, and publishing one clears the other. Each
 * update stamps the sample time and ends any watcher grace. The fresh readers return a figure only
 * while isFresh holds.
 */
#include "core/pipeline/LiveSampleService.h"

namespace vantorel {

// Opens the 10 s window in which even a stale figure is still shown.
void LiveSampleService::noteWatcherArrived(Instant at) { openedAt_.set(at); }

void LiveSampleService::update(const ACPowerBreakdown& breakdown, Instant at) {
    breakdown_.set(breakdown);
    liveShares_.set(LiveShares::empty());
    sampledAt_.set(at);
    openedAt_.set(std::nullopt);
}

void LiveSampleService::update(const LiveShares& liveShares, Instant at) {
    liveShares_.set(liveShares);
    breakdown_.set(std::nullopt);
    sampledAt_.set(at);
    openedAt_.set(std::nullopt);
}

void LiveSampleService::clear() {
    breakdown_.set(std::nullopt);
    liveShares_.set(LiveShares::empty());
    sampledAt_.set(std::nullopt);
    openedAt_.set(std::nullopt);
}

std::optional<ACPowerBreakdown> LiveSampleService::fresh(Instant now) const {
    if (!isFresh(now)) return std::nullopt;
    return breakdown_.get();
}

LiveShares LiveSampleService::freshLiveShares(Instant now) const {
    if (!isFresh(now)) return LiveShares::empty();
    return liveShares_.get();
}

bool LiveSampleService::isFresh(Instant now) const {
    const auto sampled = sampledAt_.get();
    if (!sampled) return false;
    // A figure stamped in the future counts as fresh.
    if (now.secondsSince(*sampled) < freshSeconds) return true;
    const auto opened = openedAt_.get();
    // Otherwise, a window opened less than 10 s ago keeps the old figure visible.
    return opened && now.secondsSince(*opened) < watcherGraceSeconds;
}

} // namespace vantorel
