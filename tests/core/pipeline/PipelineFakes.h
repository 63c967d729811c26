/*
 * Test doubles for the pipeline's collaborators on virtual time: scripted battery readings,
 * process energy counters derived from the clock, counters for funnel and pulse events, and
 * recorders of live-sample publications. They also include an in-memory store that logs each
 * write. Machine owns the manual clock and virtual scheduler, builds the real services alongside
 * the fakes, and wires them into PipelineService::Dependencies. A test may point any override
 * field at its own provider, but must do so before makePipeline binds the references. run advances
 * the scheduler and then drains the main executor.
 */
#pragma once

#include <filesystem>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sensors/LiveBattery.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/EnergyProjectionService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/pipeline/PipelineService.h"
#include "core/pipeline/SamplingPolicy.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Executor.h"
#include "core/support/Scheduler.h"

// Test doubles of the loop's collaborators: a scripted machine on virtual time.
namespace vantorel::fakes {

// The raw charge in mAh is derived from Wh by dividing by 11.4, e.g. 50 Wh gives about 4386 mAh.
inline BatterySnapshot discharging(double watts, double remainingWh = 50, double percent = 80) {
    BatterySnapshot b;
    b.dischargeRate = watts;
    // Power is the negative of the discharge rate.
    b.power = -watts;
    b.isOnBattery = true;
    b.remainingWh = remainingWh;
    b.rawRemainingWh = remainingWh;
    b.rawRemainingMAh = remainingWh * 1000 / 11.4;
    b.fullChargeMAh = 5000;
    b.chargePercent = percent;
    b.uptime = 20'000;
    return b;
}

// No discharge rate is set, and the adapter supplies the load.
inline BatterySnapshot onMains(double percent = 80) {
    BatterySnapshot b;
    b.power = 20;
    b.isOnBattery = false;
    b.remainingWh = 50;
    b.chargePercent = percent;
    b.adapterWatts = 65;
    b.adapterDeliveredWatts = 30;
    b.systemLoadWatts = 12;
    b.uptime = 20'000;
    return b;
}

class Battery final : public BatteryProviderProtocol {
public:
    std::optional<BatterySnapshot> next;
    // When set, called for every reading instead of `next`.
    std::function<std::optional<BatterySnapshot>(Instant)> script;
    int fetches = 0;
    bool hasBattery() const override { return true; }
    // A scripted reading takes precedence over `next`. Any reading returned is stamped with the
    // caller's snapshot ID and instant; an absent reading is returned unstamped.
    std::optional<BatterySnapshot> fetch(Instant now, Uuid snapshotID) override {
        ++fetches;
        auto b = script ? script(now) : next;
        if (b) {
            b->snapshotID = snapshotID;
            b->timestamp = now;
        }
        return b;
    }
};

// Per-process counters: every process draws its share of `watts` since the previous call.
class Usage final : public SystemUsageProviderProtocol {
public:
    explicit Usage(const Clock& clock) : clock_(clock) {}
    double watts = 10;
    int processCount = 3;
    int fetches = 0;
    int resets = 0;
    // When set, may rewrite each sample's processes (names, bundle identifiers, energies).
    std::function<void(std::vector<ProcessUsageSnapshot>&)> edit;
    // The first call after construction or reset only records the elapsed time and returns
    // nothing, as does a call with no positive interval since the previous one.
    std::optional<SystemUsageProviderProtocol::Fetch> fetch(Instant now, Uuid snapshotID) override {
        ++fetches;
        const Duration at = clock_.elapsed();
        const auto previous = previous_;
        previous_ = at;
        if (!previous) return std::nullopt;
        const double interval = toSeconds(at - *previous);
        if (!(interval > 0)) return std::nullopt;
        SystemUsageProviderProtocol::Fetch s;
        s.interval = interval;
        // The watts over the interval are split evenly and truncated, e.g. 10 W for 10 s across 3
        // processes gives 33,333,333,333 nJ each.
        const auto nj = static_cast<std::uint64_t>(watts * interval * 1e9 / processCount);
        for (int i = 0; i < processCount; ++i) {
            ProcessUsageSnapshot p;
            p.snapshotID = snapshotID;
            p.timestamp = now;
            p.pid = 100 + i;
            p.ppid = 1;
            p.path = "/usr/bin/worker" + std::to_string(i);
            p.energyNJ = nj;
            s.processes.push_back(p);
            s.usage.activityNJ += nj;
        }
        s.usage.coalitionMeasured = true;
        // `edit` runs after activityNJ has been summed, so rewritten energies do not change the
        // activity total.
        if (edit) edit(s.processes);
        return s;
    }
    void reset() override {
        ++resets;
        // Dropping the previous time makes the next fetch a baseline again.
        previous_.reset();
    }

private:
    const Clock& clock_;
    std::optional<Duration> previous_;
};

class Funnel final : public FunnelTrackerProtocol {
public:
    int batteryDays = 0;
    int firstMeasurements = 0;
    void noteBatteryDay(Instant) override { ++batteryDays; }
    void noteFirstMeasurement(Instant) override { ++firstMeasurements; }
};

class Pulse final : public PulseReporterProtocol {
public:
    std::vector<Instant> reports;
    void reportIfDue(Instant now) override { reports.push_back(now); }
};

class Visibility final : public PopoverVisibilityProtocol {
public:
    bool visible = false;
    std::function<void()> hook;
    bool mirror() const override { return visible; }
    // The callback is kept so a test can invoke it as if the popover had appeared.
    void setOnBecameVisibleSecondary(std::function<void()> callback) override { hook = std::move(callback); }
};

// Records every call and holds no figure of its own.
class LiveSample final : public LiveSampleServiceProtocol {
public:
    int clears = 0;
    std::vector<Instant> watchers;
    std::vector<std::pair<ACPowerBreakdown, Instant>> breakdowns;
    std::vector<std::pair<LiveShares, Instant>> shares;
    void clear() override { ++clears; }
    void noteWatcherArrived(Instant at) override { watchers.push_back(at); }
    void update(const ACPowerBreakdown& breakdown, Instant at) override { breakdowns.emplace_back(breakdown, at); }
    void update(const LiveShares& liveShares, Instant at) override { shares.emplace_back(liveShares, at); }
};

// The store in memory, with a log of every write.
class MemoryStore final : public PipelineStore {
public:
    struct Row {
        EnergyWindow window;
        bool completed = false;
    };
    // One log entry per successful persist: the elapsed time, the completed id, the current id and
    // whether a time-to-empty sample came with it.
    struct Write {
        Duration at;
        std::optional<std::string> completed;
        std::optional<std::string> current;
        bool withSample = false;
    };
    explicit MemoryStore(const Clock& clock) : clock_(clock) {}

    std::map<std::string, Row> windows;
    std::map<std::string, TTESample> samples;
    std::map<std::string, ChargeSummary> charges;
    std::map<std::string, SessionSummary> sessions;
    std::vector<SessionSummary> sessionWrites; // every session save, in order
    std::vector<Instant> completedSince;       // every completedWindows(since) asked
    std::vector<Instant> lastCompletedBefore;  // every lastCompletedWindow(before) asked
    // Counts down once per refused save; each refusal stores nothing.
    int failSessionSaves = 0;                  // session saves still to refuse
    std::vector<Write> writes;
    int chargeWrites = 0;
    int cleanups = 0;
    bool failWrites = false;

    void cleanup(Instant) override { ++cleanups; }

    // Picks the newest open window whose timestamp is at most 270 s older than the clock's now.
    std::optional<EnergyWindow> loadCurrentWindow() override {
        std::optional<EnergyWindow> newest;
        for (auto& [id, row] : windows)
            if (!row.completed && clock_.now().secondsSince(row.window.timestamp) <= 270 &&
                (!newest || row.window.timestamp > newest->timestamp))
                newest = row.window;
        return newest;
    }
    // Every open window other than `keeping` is handled: one with positive duration is marked
    // completed, and one with zero or negative duration is erased. The return value reports
    // whether any was found.
    bool completeAbandonedWindows(const std::optional<EnergyWindow>& keeping) override {
        bool any = false;
        for (auto it = windows.begin(); it != windows.end();) {
            if (!it->second.completed && (!keeping || keeping->id != it->first)) {
                any = true;
                if (it->second.window.durationSeconds > 0) {
                    it->second.completed = true;
                    it->second.window.isCompleted = true;
                } else {
                    it = windows.erase(it);
                    // erase already returned the next iterator, so the increment is skipped.
                    continue;
                }
            }
            ++it;
        }
        return any;
    }
    // The largest millisecond instant as the bound lets every completed window qualify; unlike the
    // overload below, this query is not logged.
    std::optional<EnergyWindow> lastCompletedWindow() override { return newestCompletedBefore(Instant::fromMillis(INT64_MAX)); }
    std::optional<EnergyWindow> lastCompletedWindow(Instant before) override {
        lastCompletedBefore.push_back(before);
        return newestCompletedBefore(before);
    }
    // Completed windows strictly older than `before`; the newest timestamp wins.
    std::optional<EnergyWindow> newestCompletedBefore(Instant before) const {
        std::optional<EnergyWindow> newest;
        for (auto& [id, row] : windows)
            if (row.completed && row.window.timestamp < before && (!newest || row.window.timestamp > newest->timestamp))
                newest = row.window;
        return newest;
    }
    std::vector<EnergyWindow> completedWindows(Instant since) override {
        completedSince.push_back(since);
        std::vector<EnergyWindow> out;
        for (auto& [id, row] : windows)
            if (row.completed && row.window.timestamp >= since) out.push_back(row.window);
        return out;
    }
    bool persist(const std::optional<EnergyWindow>& completed, const EnergyWindow& current,
                 const std::optional<TTESample>& tte) override {
        // A failing store returns before touching any row or the write log.
        if (failWrites) return false;
        if (tte) samples[tte->id] = *tte;
        if (completed) windows[completed->id] = {*completed, true};
        // The current window is written last and always as open.
        windows[current.id] = {current, false};
        writes.push_back({clock_.elapsed(), completed ? std::optional(completed->id) : std::nullopt, current.id,
                          tte.has_value()});
        return true;
    }
    bool persistCompleted(const EnergyWindow& window, const std::optional<TTESample>& tte) override {
        if (failWrites) return false;
        // The copy is forced to completed, whatever flag the caller's window carries.
        EnergyWindow w = window;
        w.isCompleted = true;
        if (tte) samples[tte->id] = *tte;
        windows[w.id] = {w, true};
        // A completed-only write logs the completed id and no current id.
        writes.push_back({clock_.elapsed(), w.id, std::nullopt, tte.has_value()});
        return true;
    }
    bool save(const ChargeSummary& charge) override {
        if (failWrites) return false;
        ++chargeWrites;
        charges[charge.id] = charge;
        return true;
    }
    bool save(const SessionSummary& session) override {
        // failWrites is checked before the countdown, so it does not consume refusals.
        if (failWrites) return false;
        if (failSessionSaves > 0) {
            --failSessionSaves;
            return false;
        }
        sessionWrites.push_back(session);
        sessions[session.id] = session;
        return true;
    }
    int completedCount() const {
        int n = 0;
        for (auto& [id, row] : windows) n += row.completed;
        return n;
    }

private:
    const Clock& clock_;
};

// A whole scripted machine: clock, timers, loop and main executors, sensors and store.
struct Machine {
    ManualClock clock{*Instant::parseIdentifier("2024-05-01T12:00:03Z")};
    VirtualScheduler scheduler{clock};
    InlineExecutor loop;
    ManualExecutor manualLoop; // when ticks must wait for the test to run them
    bool manual = false;
    PowerSourceService* powerSourceService = nullptr;
    SleepWakeNotifier* sleepWake = nullptr;
    ManualExecutor main;
    // The defaults the loop and the floor keep: in memory, or a file written on virtual time.
    std::unique_ptr<FilePreferences> prefsFile;
    MemoryPreferences memoryPrefs;
    // Bound in the constructors to either the file or the in-memory preferences. It is declared
    // before `regression`, whose initializer reads it, so moving it below would hand that store an
    // unbound reference.
    Preferences& prefs;
    Battery battery;
    Usage usage{clock};
    Funnel funnel;
    Pulse pulse;
    Visibility visibility;
    LiveSample liveSample;
    MemoryStore memoryStore{clock};
    PipelineStore* store = &memoryStore;
    SamplingPolicy policy;
    EnergyProjectionService projection;
    FloorRegressionStore regression{prefs};
    LiveBatteryService live;
    // The second argument is a callback that answers true for any list of strings and ids.
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    bool withPulse = true;
    // Real providers over fixture backends, when a test scripts the machine itself.
    BatteryProviderProtocol* batteryProvider = nullptr;
    SystemUsageProviderProtocol* usageProvider = nullptr;
    SamplingPolicyProtocol* samplingPolicy = nullptr;
    const EnergyProjectionServiceProtocol* predictionService = nullptr;
    const EnergyAggregationService* aggregationService = nullptr;
    PopoverVisibilityProtocol* visibilityService = nullptr;

    Machine() : prefs(memoryPrefs) {}
    explicit Machine(const std::filesystem::path& preferencesFile)
        : prefsFile(std::make_unique<FilePreferences>(preferencesFile, scheduler)), prefs(*prefsFile) {}

    // The dependencies take references at this point, so later changes to the override pointers do
    // not reach a pipeline that has already been built.
    std::shared_ptr<PipelineService> makePipeline() {
        PipelineService::Dependencies deps{*store,
                                           batteryProvider ? *batteryProvider : battery,
                                           usageProvider ? *usageProvider : usage,
                                           predictionService ? *predictionService : projection,
                                           samplingPolicy ? *samplingPolicy : policy,
                                           live,       funnel,       liveSample, visibilityService ? *visibilityService : visibility, regression,
                                           aggregationService ? *aggregationService : aggregation, nullptr,
                                           withPulse ? &pulse : nullptr, prefs, scheduler,
                                           manual ? static_cast<Executor&>(manualLoop) : loop, main,
                                           [] {
                                               DisplayState d;
                                               // The display state reports the backlight at half of
                                               // its maximum.
                                               d.backlightMicroAmps = 0.5;
                                               d.backlightMaxMicroAmps = 1;
                                               return d;
                                           },
                                           powerSourceService, sleepWake};
        return std::make_shared<PipelineService>(deps);
    }
    void drainLoop() {}
    void drain() { main.drain(); }
    // Timers fire as the scheduler advances, and work they queued on the main executor runs before
    // this returns.
    void run(double seconds) {
        scheduler.advance(durationFromSeconds(seconds));
        main.drain();
    }
};

} // namespace vantorel::fakes
