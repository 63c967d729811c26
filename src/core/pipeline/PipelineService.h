#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/analysis/RollingWatts.h"
#include "core/domain/BatterySnapshot.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/PowerSource.h"
#include "core/domain/PowerSourceGate.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyProjectionServiceProtocol.h"
#include "core/pipeline/FloorEstimator.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/pipeline/FunnelTrackerProtocol.h"
#include "core/pipeline/LiveSampleServiceProtocol.h"
#include "core/pipeline/LiveShareAccumulator.h"
#include "core/pipeline/PipelineServiceProtocol.h"
#include "core/pipeline/PipelineStore.h"
#include "core/pipeline/PopoverVisibilityProtocol.h"
#include "core/pipeline/PulseReporterProtocol.h"
#include "core/pipeline/SamplingPolicyProtocol.h"
#include "core/pipeline/SmoothedPowerService.h"
#include "core/sensors/BatteryProviderProtocol.h"
#include "core/sensors/DisplayState.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/sensors/ManagedPowerProvider.h"
#include "core/sensors/PowerSourceService.h"
#include "core/platform/SleepWakeNotifier.h"
#include "core/sensors/SystemUsageProviderProtocol.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "core/support/StreamCloser.h"
#include "core/support/StreamPump.h"

namespace vantorel {

// The measuring loop: reads the battery on every tick, confirms the power
// source, smooths the discharge watts, publishes the live battery state and,
// on battery, accounts samples into 90-second energy windows that it stores.
//
// Ticks come from a timer (at once, then every 10 s with 2 s of tolerance on
// the clock that counts through sleep), wakes, power-source events (at most
// one a second), the popover opening and the 1.5 s confirmation of mains.
// They are handled one at a time, in arrival order, on the loop executor.
// Intervals are measured on Clock::elapsed(); the wall time only stamps.
class PipelineService final : public PipelineServiceProtocol, public std::enable_shared_from_this<PipelineService> {
public:
    struct Dependencies {
        PipelineStore& appDatabase;
        BatteryProviderProtocol& batteryProvider;
        SystemUsageProviderProtocol& systemUsageProvider;
        const EnergyProjectionServiceProtocol& predictionService;
        SamplingPolicyProtocol& samplingPolicy;
        LiveBatteryService& liveBatteryService;
        FunnelTrackerProtocol& funnel;
        LiveSampleServiceProtocol& liveSample;
        PopoverVisibilityProtocol& visibility;
        FloorRegressionStore& floorRegression;
        const EnergyAggregationService& aggregation; // groups live samples, summarises sessions
        std::shared_ptr<ManagedPowerProvider> managedPowerProvider; // absent when the counters are unavailable
        PulseReporterProtocol* pulse;                // optional
        Preferences& defaults;                       // the floor estimator's anchors
        Scheduler& scheduler;                        // timers on the clock that counts through sleep
        Executor& loop;                              // runs ticks one at a time, in order
        Executor& main;                              // the views' thread
        std::function<DisplayState()> displayState;  // the present display configuration
        PowerSourceService* powerSourceService = nullptr; // power-source change events, when the system has them
        SleepWakeNotifier* sleepWake = nullptr;           // did-wake notifications, when the system has them
    };

    struct Tick {
        Instant date;     // wall time, stamps the tick
        Duration elapsed; // Clock::elapsed() at the tick: measures intervals
        bool afterWake = false;
    };

    static constexpr double timerInterval = 10;
    static constexpr double timerTolerance = 2;
    static constexpr double powerEventSpacing = 1;
    static constexpr double confirmationDelay = 1.5;
    static constexpr double pulseInterval = 3600;
    static constexpr double currentPersistInterval = 30;
    static constexpr double chargeFlushInterval = 90;
    static constexpr double gapSeconds = 90;
    static constexpr double fallbackFloorWatts = 7.5;
    // Completed windows kept for another try while the store fails: an hour.
    static constexpr std::size_t maxUnsavedCompleted = 40;
    static constexpr int breakdownRows = 5;

    explicit PipelineService(Dependencies deps);
    ~PipelineService() override;

    // Starts the loop once; later calls do nothing.
    void start() override;
    // Stops the tick sources; a tick being handled finishes.
    void stop() override;

    // Tick sources the application wires to the system's events.
    void noteDidWake();
    void notePowerSourceEvent();

    // Read-only views for tests and diagnostics (loop executor only).
    const std::optional<EnergyWindow>& currentWindow() const { return currentWindow_; }
    std::optional<double> smoothedWatts() const { return smoothing_.smoothedWatts(); }
    const PowerSourceGate& powerGate() const { return powerGate_; }
    std::optional<double> lastFloorWatts() const { return lastFloorWatts_; }
    bool hasPendingConfirmation() const;
    std::size_t ticksWithReading() const { return ticksWithReading_.load(); }
    std::size_t sessionSummaryRebuilds() const { return sessionSummaryRebuilds_; }
    std::size_t unsavedCompletedCount() const { return unsavedCompleted_.size(); }
    const std::optional<ChargeSummary>& openCharge() const { return openCharge_; }
    // The load above the idle floor that paces the sampling.
    std::optional<double> workWatts(const BatterySnapshot& battery) const;
    // The part of the machine's power, 0 to 1, that the applications' counters
    // can account for: the open window's when it has energy, else the reading's.
    double poolShareOfMachine(const BatterySnapshot& battery) const;
    // The same, with the floor for a given draw supplied by the caller.
    static double poolShareOfMachine(const std::optional<EnergyWindow>& window, const BatterySnapshot& battery,
                                     const std::function<double(double watts)>& floorWatts);

    // The windows to summarise: the open one in front of the completed ones
    // when it has both charge readings, else the completed ones alone.
    static std::vector<EnergyWindow> windowsForSummaries(std::vector<EnergyWindow> completed,
                                                         const std::optional<EnergyWindow>& current);
    // The operating system's version as "major.minor", read once: VERSION_ID
    // of /etc/os-release (or /usr/lib/os-release), else the kernel release.
    static const std::optional<std::string>& osVersion();
    // The same from the texts of the two os-release files and the kernel
    // release, each absent when it could not be read.
    static std::optional<std::string> osVersion(const std::optional<std::string>& osRelease,
                                                const std::optional<std::string>& fallbackOSRelease,
                                                const std::optional<std::string>& kernelRelease);

private:
    void runLoop();
    void listenForPowerEvents();
    void yieldTick(bool afterWake);
    void enqueue(Tick tick);
    void handleTick(const Tick& tick);
    void scheduleConfirmationIfNeeded();
    void reportPulseIfDue(const Tick& tick);
    std::optional<EnergyWindow> collect(const Tick& tick, const BatterySnapshot& battery);
    void collectLiveSampleIfNeeded(const Tick& tick, const BatterySnapshot& battery, std::optional<PowerSource> source);
    void accumulateLiveShares(const std::vector<ProcessUsageSnapshot>& processes, double interval, Instant now,
                              const BatterySnapshot& battery, bool afterWake);
    void persistSessionSummaries(Instant now);
    void trackCharge(std::optional<PowerSource> source, const BatterySnapshot& battery, const Tick& tick);
    bool wouldOverwriteHistory(const EnergyWindow& window) const;
    // A completed window the store refused is kept and written again with
    // the next write, so a passing store failure loses no window.
    void storeCompleted(const EnergyWindow& completed, const std::optional<TTESample>& tte);
    void keepUnsaved(const EnergyWindow& completed, const std::optional<TTESample>& tte);
    void storeUnsavedCompleted();
    void noteStored(const EnergyWindow& completed);

    Dependencies deps_;
    const Clock& clock_;

    // Loop state: touched only on the loop executor.
    std::optional<Duration> lastPulseCheckAt_;
    std::optional<EnergyWindow> currentWindow_;
    RollingWatts acMachineWatts_{90};
    RollingWatts acWallWatts_{90};
    LiveShareAccumulator liveAccumulator_; // the live shares on battery
    LiveShareAccumulator acAccumulator_;   // the groups' weights in the breakdown on mains
    SmoothedPowerService smoothing_;
    FloorEstimator floorEstimator_;
    std::optional<double> lastFloorWatts_;
    std::optional<EnergyWindow> sessionAnchor_;
    std::optional<Duration> lastTickDate_;
    std::optional<PowerSource> previousSource_;
    PowerSourceGate powerGate_;
    std::optional<Duration> lastCollectDate_;
    std::optional<Duration> lastCurrentPersistAt_;
    bool needsSessionSummaries_ = true;
    bool firstReadingLogged_ = false;
    std::optional<Instant> pendingSessionStart_;
    std::optional<ChargeSummary> openCharge_;
    std::optional<Duration> chargeFlushedAt_;
    // Start of the newest window stored as completed: nothing at or before it
    // is written again, so a wall clock set back cannot overwrite history.
    std::optional<Instant> newestCompletedStart_;
    struct UnsavedCompleted {
        EnergyWindow window;
        std::optional<TTESample> tte;
    };
    std::deque<UnsavedCompleted> unsavedCompleted_;
    std::size_t sessionSummaryRebuilds_ = 0;

    // Shared between the loop, the timers and the main thread.
    mutable std::mutex sharedMutex_;
    TimerHandle confirmTask_;
    TimerHandle timerTask_;
    bool streamOpen_ = false;
    std::optional<Duration> lastPowerEventTick_;
    std::atomic<bool> started_{false};
    std::optional<AsyncStream<PowerSourceService::Event>> powerEvents_;
    StreamPump<AsyncStream<PowerSourceService::Event>> powerPump_;
    Subscription wakeSubscription_;
    std::atomic<std::size_t> ticksWithReading_{0};
};

} // namespace vantorel
