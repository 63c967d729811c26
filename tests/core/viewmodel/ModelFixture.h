/*
 * Builds a ContentViewModel wired to test doubles: a manual clock, a virtual scheduler, in-memory
 * preferences and database, a scripted aggregation, scripted store observations and two manual
 * executors. deliver pushes a sample through the live service and waits in real time until the
 * model's listener has queued work. settle then drains the queue and main executors in turn until
 * neither has work left. The onBattery and onMains helpers build readings stamped with the clock's
 * present instant, and tests adjust them before delivery.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

#include "core/alerts/SavingsService.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NoopAnalyticsService.h"
#include "core/analytics/UsageCounters.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/support/Log.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "core/viewmodel/ContentViewModel.h"

namespace vantorel::testing {

inline const Instant t0 = Instant::fromMillis(1'740'787'200'000); // 2025-03-01T00:00:00Z

// Gives its impacts for any windows at all, none for no windows; a
// sequence, when set, gives one list per call (the last one repeats).
class CountingAggregation final : public EnergyAggregationServiceProtocol {
public:
    // The impacts returned for every non-empty call when no sequence is set.
    std::vector<GroupHistoricalImpact> impacts;
    std::vector<std::vector<GroupHistoricalImpact>> sequence;
    // The counter is atomic and, like lastWindowCount, mutable, so the const override can update
    // them.
    mutable std::atomic<int> calls{0};
    mutable std::size_t lastWindowCount = 0;

    // The horizon is a fixed 30 minutes whatever the windows.
    double horizonMinutes(const std::vector<EnergyWindow>&) const override { return 30; }
    std::optional<double> stretchFactor(double, double, double) const override { return std::nullopt; }
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                             std::optional<FloorBounds>, int,
                                                             std::optional<double>) const override {
        // The call index is taken before the empty-window check, so a call with no windows still
        // uses up a sequence entry.
        const auto call = static_cast<std::size_t>(calls++);
        lastWindowCount = windows.size();
        if (windows.empty()) return {};
        // With two lists in the sequence, the sixth call (index 5) is clamped to index 1.
        if (!sequence.empty()) return sequence[std::min(call, sequence.size() - 1)];
        return impacts;
    }
    double groupEnergyWh(const std::vector<EnergyWindow>&, const std::string&) const override { return 0; }
    using EnergyAggregationServiceProtocol::historicalGroupImpact;
};

// A store observation the test feeds by hand; every subscription is a new stream.
template <class T>
struct ScriptedObservation {
    // The mutex guards the list of states, because the model may subscribe from a listener thread
    // while the test reads the count.
    std::mutex mutex;
    std::vector<std::shared_ptr<typename StoreStream<T>::State>> states;

    // Each call of the returned factory makes a fresh stream state and records it, so
    // subscriptions() counts how often the model subscribed.
    std::function<StoreStream<T>()> source() {
        return [this] {
            auto state = std::make_shared<typename StoreStream<T>::State>();
            std::lock_guard lock(mutex);
            states.push_back(state);
            return StoreStream<T>(state, Subscription{});
        };
    }
    std::size_t subscriptions() {
        std::lock_guard lock(mutex);
        return states.size();
    }
    // Returns null before the first subscription, otherwise the newest stream's state.
    std::shared_ptr<typename StoreStream<T>::State> latest() {
        std::lock_guard lock(mutex);
        return states.empty() ? nullptr : states.back();
    }
};

// Waits in real time for a listener thread to hand something over.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    // Polls every 2 ms until the predicate holds, and returns false once the limit passes, 3 s by
    // default.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Members are built in declaration order, so prefs and the clock exist before the objects that
// take them. model is declared last, so it is destroyed before all the services it was given.
struct ModelFixture {
    ManualClock clock{t0};
    VirtualScheduler scheduler{clock};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    CountingAggregation aggregation;
    LiveBatteryService live;
    NoopAnalyticsService analytics;
    UsageCounters counters{prefs};
    FunnelTracker funnel{analytics, counters, prefs, clock};
    SavingsService savings{*db, clock};
    PopoverVisibilityService visibility;
    AppSettings settings{prefs};
    ManualExecutor main, queue;
    ScriptedObservation<std::int64_t> windowsObserved;
    ScriptedObservation<std::string> sessionsObserved;
    // What the battery controller answers, and how often it was asked.
    BatteryBiography controller;
    // Counts how many times the model asked for the biography; each ask returns a copy of
    // controller.
    std::atomic<int> biographyReads{0};
    std::shared_ptr<ContentViewModel> model;

    struct Options {
        bool hasBattery = true;
        bool canMeasureProcesses = true;
        bool demoMode = false;
        ContentViewModel::Machine machine{};
    };

    explicit ModelFixture(Options o) { make(o); }
    ModelFixture() { make({}); }

    // The subscription counts are read before create, so the wait below needs exactly one new
    // subscription per observation. In demo mode there is no wait.
    void make(Options o) {
        ContentViewModel::Environment env{.clock = clock,
                                          .main = main,
                                          .scheduler = scheduler,
                                          .defaults = prefs,
                                          .demoMode = o.demoMode,
                                          .queue = &queue,
                                          .observations = ContentViewModel::Observations{
                                              windowsObserved.source(), sessionsObserved.source()},
                                          .readBiography = [this] {
                                              ++biographyReads;
                                              return controller;
                                          },
                                          .machine = o.machine};
        // The builder shares the fixture's aggregation, live service and preferences and is then
        // moved into the model.
        auto builder = std::make_unique<ConsumptionModelBuilder>(
            ConsumptionModelBuilder::Dependencies{.aggregation = aggregation, .liveBattery = live, .hiddenApps = HiddenAppsStore(prefs)});
        const auto windowsBefore = windowsObserved.subscriptions();
        const auto sessionsBefore = sessionsObserved.subscriptions();
        model = ContentViewModel::create(*db, aggregation, live, funnel, savings, visibility, settings,
                                         std::move(builder), o.hasBattery, o.canMeasureProcesses, nullptr, env);
        if (!o.demoMode) {
            // Every listener is up before the test feeds anything.
            EXPECT_TRUE(eventually([&] {
                return windowsObserved.subscriptions() == windowsBefore + 1 &&
                       sessionsObserved.subscriptions() == sessionsBefore + 1;
            }));
        }
    }

    // Runs both sides until neither has anything left.
    void settle() {
        // Work run on main can post to the queue and the reverse, so the loop stops only after a
        // full pass where both drains ran nothing.
        while (queue.drain() + main.drain() > 0) {
        }
    }

    // Hands a sample to the live service and waits until the model's queue has it.
    void deliver(const LiveBattery& battery) {
        // If the model queues nothing after the update, the wait fails after three seconds and the
        // settle still runs.
        const auto before = queue.pending();
        live.update(battery);
        EXPECT_TRUE(eventually([&] { return queue.pending() > before; }));
        settle();
    }

    // Showing the popover is what tests do before delivering samples. Settling lets the model
    // react before the next step.
    void open() {
        visibility.popoverDidAppear();
        settle();
    }
    void hide() {
        visibility.popoverDidDisappear();
        settle();
    }
    void advance(double seconds) { clock.advance(durationFromSeconds(seconds)); }
};

// A reading on battery at the clock's present instant.
inline LiveBattery onBattery(const Clock& clock, double charge, std::optional<double> packMAh = std::nullopt,
                             std::optional<double> fullMAh = std::nullopt) {
    LiveBattery b;
    b.powerSource = PowerSource::battery;
    b.snapshot.timestamp = clock.now();
    b.snapshot.chargePercent = charge;
    b.snapshot.isOnBattery = true;
    b.snapshot.rawRemainingMAh = packMAh;
    b.snapshot.fullChargeMAh = fullMAh;
    b.snapshot.timeRemainingMin = 180;
    b.smoothedWatts = 9;
    return b;
}

// A reading on mains at the clock's present instant.
inline LiveBattery onMains(const Clock& clock, double charge, std::optional<double> power = 10) {
    LiveBattery b;
    b.powerSource = PowerSource::ac;
    b.snapshot.timestamp = clock.now();
    b.snapshot.chargePercent = charge;
    b.snapshot.isOnBattery = false;
    b.snapshot.power = power;
    b.snapshot.measuredSince = clock.now();
    return b;
}

} // namespace vantorel::testing
