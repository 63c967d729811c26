#include "core/store/HousekeepingService.h"

namespace vantorel {

HousekeepingService::HousekeepingService(AppDatabase& appDatabase, HealthReading readHealth,
                                         HealthClamp clampHealth, HousekeepingServiceConfig config)
    : appDatabase_(appDatabase), readHealth_(std::move(readHealth)), clampHealth_(std::move(clampHealth)),
      config_(config) {}

void HousekeepingService::cleanup(Instant date) {
    if (lastCleanupAt_ && date.secondsSince(*lastCleanupAt_) < config_.cleanUpInterval) return;
    // Set first: a step that fails is not retried before the next due run.
    lastCleanupAt_ = date;
    // Each step reports its own failure; the run goes on regardless.
    (void)appDatabase_.deleteWindows(date.addingSeconds(-config_.providerDataInterval));
    (void)appDatabase_.deleteTTESamples(date.addingSeconds(-config_.tteSampleInterval));
    (void)appDatabase_.deletePodPairSamples(date.addingSeconds(-config_.podPairSampleInterval));
    (void)appDatabase_.reclaimSpace();
    recordHealthSample(date);
}

void HousekeepingService::recordHealthSample(Instant at) {
    if (!readHealth_) return;
    const auto sample = readHealth_(at);
    if (!sample) return;
    std::optional<BatteryHealthSample> previous;
    for (const auto& stored : appDatabase_.healthSamples(2)) // oldest first: the last match is the newest
        if (stored.id != sample->id) previous = stored;
    (void)appDatabase_.save(clampHealth_ ? clampHealth_(*sample, previous) : *sample);
}

} // namespace vantorel
