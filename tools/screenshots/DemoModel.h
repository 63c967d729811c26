#pragma once

#include <memory>

#include "core/alerts/SavingsService.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NoopAnalyticsService.h"
#include "core/analytics/UsageCounters.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/platform/LinkLauncher.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/settings/UpdateService.h"
#include "core/store/AppDatabase.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"

namespace vantorel {

class ContentViewModel;

// One content model in demonstration mode, as `--demo` starts it, on a GNOME
// desktop with an update feed; shared by every scene that shows it.
struct DemoModel {
    ManualClock clock{Instant::fromMillis(1'740'787'200'000)};
    VirtualScheduler scheduler{clock};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<EnergyAggregationServiceProtocol> aggregation;
    LiveBatteryService live;
    NoopAnalyticsService analytics;
    UsageCounters counters{prefs};
    FunnelTracker funnel{analytics, counters, prefs, clock};
    std::unique_ptr<SavingsService> savings;
    PopoverVisibilityService visibility;
    AppSettings settings{prefs};
    ManualExecutor main, queue;
    std::unique_ptr<LinkLauncher> launcher;
    std::shared_ptr<ContentViewModel> model;
    std::unique_ptr<UpdateService> updates;

    DemoModel();
    // Lives until the process ends.
    static DemoModel& shared();
};

} // namespace vantorel
