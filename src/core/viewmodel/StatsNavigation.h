#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/analysis/SessionGap.h"
#include "core/analysis/StatsPeriod.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"
#include "core/viewmodel/BatteryPage.h"
#include "core/viewmodel/SelectedNight.h"
#include "core/viewmodel/StatsTab.h"

namespace vantorel {

class StatsModel;

// Where the statistics window stands: tab, open application, session,
// battery page, period, period application and night. Main thread only.
class StatsNavigation {
public:
    // `noteNightOpened` counts a night opened from none (may be empty).
    StatsNavigation(StatsModel& stats, std::function<void()> noteNightOpened);
    StatsNavigation(const StatsNavigation&) = delete;
    StatsNavigation& operator=(const StatsNavigation&) = delete;

    Observable<StatsTab>& statsTab() { return statsTab_; }
    Observable<std::optional<std::string>>& selectedAppID() { return selectedAppID_; }
    Observable<std::optional<std::string>>& selectedSessionID() { return selectedSessionID_; }
    Observable<std::optional<BatteryPage>>& batteryPage() { return batteryPage_; }
    Observable<StatsPeriod>& statsPeriod() { return statsPeriod_; }
    Observable<std::optional<std::string>>& selectedPeriodAppName() { return selectedPeriodAppName_; }
    Observable<std::optional<SessionGap>>& pendingNight() { return pendingNight_; }

    // Choosing an application leaves a chosen overview bucket, also when the
    // application was already chosen.
    void setSelectedAppID(std::optional<std::string> id);

    // The session tab's chosen bucket (its start); the model rebuilds the
    // bucket's consumption on every change.
    Observable<std::optional<Instant>>& selectedStatsBucket();
    void setSelectedStatsBucket(std::optional<Instant> id);

    // Every assignment notifies, equal or not; opening one from none counts.
    const std::optional<SelectedNight>& selectedNight() const { return selectedNight_; }
    void setSelectedNight(std::optional<SelectedNight> night);
    [[nodiscard]] Subscription subscribeSelectedNight(std::function<void(const std::optional<SelectedNight>&)> cb) {
        return selectedNightChanged_.subscribe(std::move(cb));
    }

    // Back to the window's top level.
    void resetStatsNavigation();

private:
    StatsModel& stats_;
    std::function<void()> noteNightOpened_;

    Observable<StatsTab> statsTab_{StatsTab::entry()};
    Observable<std::optional<std::string>> selectedAppID_;
    Observable<std::optional<std::string>> selectedSessionID_;
    Observable<std::optional<BatteryPage>> batteryPage_;
    Observable<StatsPeriod> statsPeriod_{StatsPeriod{StatsPeriod::month}};
    Observable<std::optional<std::string>> selectedPeriodAppName_;
    Observable<std::optional<SessionGap>> pendingNight_;
    std::optional<SelectedNight> selectedNight_;
    Signal<std::optional<SelectedNight>> selectedNightChanged_;
};

} // namespace vantorel
