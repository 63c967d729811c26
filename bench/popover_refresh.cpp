/*
 * Measures one popover refresh in the content view model: a new live battery sample plus a hidden
 * group toggled, timed until both the header and the consumption list have published again.
 * Refresh fills an in-memory store with twenty completed ninety-second windows of 300 processes
 * each and builds the model over fixture scopes, a fixture probe, a manual clock and a manual
 * executor standing in for the main thread. It subscribes counters to both outputs, marks the
 * popover visible and runs one untimed refresh. The two benchmarks differ only in whether the
 * environment's queue is left null or set to the main executor.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/alerts/SavingsService.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NoopAnalyticsService.h"
#include "core/analytics/UsageCounters.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "core/viewmodel/ContentViewModel.h"

using namespace vantorel;

namespace {

// Processes k below 20 are each application's main process; every other k is a helper of
// application k % 20.
constexpr int applications = 20;
constexpr int processesPerWindow = 300;
// Twenty windows of 90 seconds make 1800 seconds.
constexpr int windowCount = 20; // the popover's thirty minutes

// Helpers take their application's main pid (2000 + a) as ppid and carry ownerBundleID and
// ownerPath instead of bundleID, so grouping must fold them under their owner.
ProcessEnergy process(int k, int window) {
    const int a = k % applications;
    const std::string id = "org.example.Application" + std::to_string(a);
    ProcessEnergy p;
    p.pid = 2'000 + k;
    p.ppid = k < applications ? 1 : 2'000 + a;
    const std::string name = k < applications ? "main" : "helper-" + std::to_string(k);
    p.path = "/opt/application" + std::to_string(a) + "/bin/" + name;
    p.ownerPath = "/usr/share/applications/" + id + ".desktop";
    if (k < applications)
        p.bundleID = id;
    else
        p.ownerBundleID = id;
    // Energy depends on both k and the window, so windows differ: k = 3 in window 0 gives (1 + 21
    // % 97) * 2e-6 = 4.4e-5 Wh.
    p.energyWh = (1 + (k * 7 + window * 13) % 97) * 2e-6;
    return p;
}

EnergyWindow window(Instant end, int i) {
    EnergyWindow w;
    // Windows are laid back to back before now: window 0 starts 1800 s earlier, window 19 starts
    // 90 s earlier and so ends exactly at the clock's current time.
    w.timestamp = end.addingSeconds(-90.0 * (windowCount - i));
    w.id = w.timestamp.identifier();
    w.durationSeconds = 90;
    w.avgWatts = 9 + (i % 10) * 0.3;
    // Energy follows from power and duration: 9 W over 90 s is 9 * 90 / 3600 = 0.225 Wh.
    w.totalEnergyWh = w.avgWatts * 90 / 3600;
    w.baselineWattsMean = 5.5;
    w.baselineConfidence = 1;
    w.isMeasurementValid = w.isCompleted = w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.06;
    w.unattributedManagedEnergyWh = 0.02;
    // Remaining energy drops by 0.02 Wh from one window to the next.
    w.lastRemainingWh = 50 - i * 0.02;
    for (int k = 0; k < processesPerWindow; ++k) w.processEnergyList.push_back(process(k, i));
    return w;
}

// A model over a store of thirty minutes of windows, the popover open, on battery.
struct Refresh {
    ManualClock clock{Instant::fromSeconds(1'714'564'800)};
    VirtualScheduler scheduler{clock};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    // The aggregation's predicate here accepts every list of ids and pids.
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    LiveBatteryService live;
    NoopAnalyticsService analytics;
    UsageCounters counters{prefs};
    FunnelTracker funnel{analytics, counters, prefs, clock};
    SavingsService savings{*db, clock};
    PopoverVisibilityService visibility;
    AppSettings settings{prefs};
    FloorRegressionStore floors{prefs};
    FixtureApplicationScopes session;
    FixtureProcessProbe probe;
    ManualExecutor main;
    std::shared_ptr<ContentViewModel> model;
    // Publication counts for the two outputs; run() compares them with their values from before
    // the refresh.
    std::atomic<int> headers{0}, lists{0};
    Subscription headerSub, listSub;

    // `onMain`: the queue's work runs on the main thread too.
    explicit Refresh(bool onMain) {
        for (int a = 0; a < applications; ++a)
            session.applications.push_back({2'000 + a, "org.example.Application" + std::to_string(a),
                                            "/usr/share/applications/org.example.Application" +
                                                std::to_string(a) + ".desktop"});
        // The persist result is discarded; the store ends up holding 20 windows of 300 processes
        // each.
        for (int i = 0; i < windowCount; ++i) (void)db->persistCompleted(window(clock.now(), i));
        auto builder = std::make_unique<ConsumptionModelBuilder>(ConsumptionModelBuilder::Dependencies{
            .aggregation = aggregation,
            .liveBattery = live,
            .hiddenApps = HiddenAppsStore(prefs),
            .floorRegression = &floors,
            .displayState = [] { return DisplayState{.backlightMicroAmps = 50, .backlightMaxMicroAmps = 100}; },
            .applications = &session,
            .probe = &probe,
            .ownBundleID = "org.example.Vantorel",
        });
        ContentViewModel::Environment env{.clock = clock,
                                          .main = main,
                                          .scheduler = scheduler,
                                          .defaults = prefs,
                                          .ownBundleID = "org.example.Vantorel",
                                          .queue = onMain ? &main : nullptr};
        model = ContentViewModel::create(*db, aggregation, live, funnel, savings, visibility, settings,
                                         std::move(builder), true, true, nullptr, env);
        // The subscriptions are kept as members, for as long as the fixture exists.
        headerSub = model->header().subscribe([this](const HeaderViewModel&) { ++headers; });
        listSub = model->consumption().subscribe([this](const ConsumptionViewModel&) { ++lists; });
        // The popover is marked visible before the first refresh, matching the popover-open case
        // being measured.
        visibility.popoverDidAppear();
        // An untimed first refresh with i = 0: charge 80 and Application3 shown.
        run(0);
    }

    // One refresh: a new sample for the header and a rebuilt list (a group
    // hidden or shown, so that the list really changes), until both are published.
    void run(int i) {
        // The drain loop below only ends once each count has grown past these values, so a refresh
        // is timed until both outputs have published.
        const int headersBefore = headers, listsBefore = lists;
        LiveBattery b;
        b.powerSource = PowerSource::battery;
        b.snapshot.timestamp = clock.now();
        // Charge alternates between 80 and 79, so consecutive samples always differ.
        b.snapshot.chargePercent = 80 - (i % 2);
        b.snapshot.isOnBattery = true;
        b.snapshot.timeRemainingMin = 240;
        b.smoothedWatts = 9;
        live.update(b);
        // Odd i hides the group and even i shows it, so every refresh changes the list.
        model->setGroupHidden("org.example.Application3", i % 2 == 1);
        while (headers == headersBefore || lists == listsBefore) main.drain();
    }
};

// Reports the size of the final group list as the "groups" counter.
void refresh(benchmark::State& state, bool onMain) {
    Refresh r(onMain);
    // Counting starts at 1 because the constructor already ran refresh 0, so the first timed
    // refresh hides the group.
    int i = 1;
    for (auto _ : state) r.run(i++);
    state.counters["groups"] = static_cast<double>(r.model->consumption().get().groupList().size());
}

} // namespace

// The model's queue does the reads and the building; the main thread applies.
static void BM_PopoverRefreshOffMain(benchmark::State& state) { refresh(state, false); }
// UseRealTime reports wall-clock time, which also counts work done on threads other than the
// benchmark's.
BENCHMARK(BM_PopoverRefreshOffMain)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything on one thread: what the main thread would pay doing it alone.
static void BM_PopoverRefreshOnMain(benchmark::State& state) { refresh(state, true); }
// The same refresh with the queue set to the main executor.
BENCHMARK(BM_PopoverRefreshOnMain)->Unit(benchmark::kMillisecond)->UseRealTime();
