/*
 * Holds where the statistics window stands as observables and hands the overview bucket selection
 * to the shared StatsModel, so both objects read one selected bucket. Choosing an application
 * clears that bucket, and a reset clears every selection.
 */
#include "core/viewmodel/StatsNavigation.h"

#include "core/viewmodel/StatsModel.h"

namespace vantorel {

StatsNavigation::StatsNavigation(StatsModel& stats, std::function<void()> noteNightOpened)
    : stats_(stats), noteNightOpened_(std::move(noteNightOpened)) {}

void StatsNavigation::setSelectedAppID(std::optional<std::string> id) {
    selectedAppID_.set(id);
    // An empty id leaves the bucket as it is, so clearing the application alone keeps the chart
    // selection.
    if (id && stats_.selectedStatsBucket().get()) stats_.setSelectedStatsBucket(std::nullopt);
}

Observable<std::optional<Instant>>& StatsNavigation::selectedStatsBucket() { return stats_.selectedStatsBucket(); }

void StatsNavigation::setSelectedStatsBucket(std::optional<Instant> id) { stats_.setSelectedStatsBucket(id); }

void StatsNavigation::setSelectedNight(std::optional<SelectedNight> night) {
    // Counts only a move from no night to one; replacing one night with another is not an opening.
    const bool opened = !selectedNight_ && night;
    selectedNight_ = std::move(night);
    selectedNightChanged_.emit(selectedNight_);
    if (opened && noteNightOpened_) noteNightOpened_();
}

void StatsNavigation::resetStatsNavigation() {
    setSelectedAppID(std::nullopt);
    selectedSessionID_.set(std::nullopt);
    selectedPeriodAppName_.set(std::nullopt);
    setSelectedNight(std::nullopt);
    batteryPage_.set(std::nullopt);
    // Cleared here explicitly, because clearing the application above never clears the bucket.
    stats_.setSelectedStatsBucket(std::nullopt);
    pendingNight_.set(std::nullopt);
}

} // namespace vantorel
