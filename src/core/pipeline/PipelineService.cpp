/*
 * Runs the measuring loop's ticks. start() posts runLoop to the loop executor. runLoop loads the
 * open window, completes abandoned ones, arms the repeating timer and the power-event pump, then
 * handles one tick directly. Every other tick source (timer, wake, power-source event, popover
 * becoming visible, mains confirmation) goes through yieldTick and enqueue, which post handleTick
 * to the loop executor only while streamOpen_ is set. handleTick reads the battery, admits the
 * power source, smooths the drain, publishes the live battery state, stores the open window when
 * mains is confirmed and resets per-source state on a change. It then either collects an energy
 * window (on battery, when the sampling policy says so) or takes a live sample. Fields shared with
 * timers and the main thread are guarded by sharedMutex_, and every callback holds a weak pointer,
 * so it does nothing once the service is gone.
 */
#include "core/pipeline/PipelineService.h"

#include <sys/utsname.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/domain/MeterFreshness.h"
#include "core/pipeline/EnergyWindowShares.h"
#include "core/support/FileRead.h"
#include "core/support/Log.h"
#include "core/support/Uuid.h"
#include "core/pipeline/SessionSummaryBuilder.h"

namespace vantorel {

namespace {
auto log() { return logger("PipelineService"); }

// Watts drawn from the pack. Without a discharge rate the signed pack power
// counts only when the pack discharges: a charging pack draws nothing.
std::optional<double> drainWatts(const BatterySnapshot& battery) {
    if (battery.dischargeRate) return battery.dischargeRate;
    // Zero or negative pack power is the discharging case and is returned as it stands; a positive
    // value (charging) falls through to absent.
    if (battery.power && *battery.power <= 0) return battery.power;
    return std::nullopt;
}

// Session summaries are rebuilt from 90 s before the pending session, or over two days.
constexpr double summaryLeadSeconds = 90;
// 172 800 s is 48 h of 3 600 s each.
constexpr double summarySpanSeconds = 172'800;

// The cast to unsigned char keeps std::isdigit defined for chars with the high bit set.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The leading "major" or "major.minor" of a version text: "24.04.1" gives
// "24.04", "6.8.0-45-generic" gives "6.8"; absent without a leading number.
std::optional<std::string> majorMinor(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i])) ++i;
    // A text without a leading digit, such as "v24", gives no version at all.
    if (i == 0) return std::nullopt;
    // A single dot is taken only when a digit follows it: "24." gives "24", and "6.8.0" stops
    // before its second dot, giving "6.8".
    if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    return std::string(text.substr(0, i));
}

// VERSION_ID of an os-release text, unquoted; the last assignment wins, as in a shell.
std::optional<std::string> versionID(std::string_view text) {
    constexpr std::string_view key = "VERSION_ID=";
    std::optional<std::string> found;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline gets npos, which empties text and ends the loop after this
        // line.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
        // The key must open the trimmed line, so a commented-out "# VERSION_ID=" or a spaced
        // "VERSION_ID =" is not taken.
        if (!line.starts_with(key)) continue;
        std::string_view value = line.substr(key.size());
        // Quotes are stripped only when both ends carry the same one: "\"24.04\"" gives 24.04,
        // while an unbalanced "\"24.04" is kept whole.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // Each match overwrites the earlier one, which is how the last assignment wins.
        found = std::string(value);
    }
    return found;
}
} // namespace

// The initialisers read deps_, not the moved-from parameter. This works because deps_ is declared
// before clock_, and clock_ before floorEstimator_, which is seeded with the current time.
PipelineService::PipelineService(Dependencies deps)
    : deps_(std::move(deps)), clock_(deps_.scheduler.clock()), floorEstimator_(deps_.defaults, clock_.now()) {}

PipelineService::~PipelineService() {
    // Taken like in stop(), because timers and the pump are also touched from the timer and main
    // threads.
    std::lock_guard lock(sharedMutex_);
    powerPump_.stop();
    confirmTask_.cancel();
    timerTask_.cancel();
}

void PipelineService::start() {
    // The atomic exchange returns the old flag, so only the first caller, from any thread, goes
    // past this point.
    if (started_.exchange(true)) {
        log()->warn("start called again; the loop already runs");
        return;
    }
    std::weak_ptr<PipelineService> weak = weak_from_this();
    deps_.main.post([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Registered on the main thread. When the popover becomes visible, the live sample service
        // is told a watcher arrived and a tick is yielded, so the view gets a sample before the
        // next timer tick.
        self->deps_.visibility.setOnBecameVisibleSecondary([weak] {
            auto s = weak.lock();
            if (!s) return;
            const Instant now = s->clock_.now();
            s->deps_.liveSample.noteWatcherArrived(now);
            s->yieldTick(false);
        });
    });
    if (deps_.powerSourceService) powerEvents_.emplace(deps_.powerSourceService->makeEventStream());
    // runLoop is posted, so the loop state is first touched on the loop executor and never from
    // the caller's thread.
    deps_.loop.post([weak] {
        if (auto self = weak.lock()) self->runLoop();
    });
}

void PipelineService::listenForPowerEvents() {
    if (deps_.sleepWake) {
        std::weak_ptr<PipelineService> weak = weak_from_this();
        auto subscription = deps_.sleepWake->onDidWake([weak] {
            if (auto self = weak.lock()) self->noteDidWake();
        });
        std::lock_guard lock(sharedMutex_);
        // Stored under the lock because stop() resets the subscription from another thread.
        wakeSubscription_ = std::move(subscription);
    }
    // The stream is moved into the pump and then reset, so it is consumed at most once.
    if (!powerEvents_) return;
    std::weak_ptr<PipelineService> weak = weak_from_this();
    // Taken on the loop's own thread as they come; no thread waits for them.
    StreamPump<AsyncStream<PowerSourceService::Event>> pump(std::move(*powerEvents_), deps_.loop,
                                                            [weak](PowerSourceService::Event) {
                                                                if (auto self = weak.lock()) self->notePowerSourceEvent();
                                                            });
    powerEvents_.reset();
    std::lock_guard lock(sharedMutex_);
    // If stop() ran after runLoop opened the stream, streamOpen_ is false, the pump is not kept,
    // and the local pump goes out of scope here.
    if (streamOpen_) powerPump_ = std::move(pump);
}

void PipelineService::stop() {
    std::lock_guard lock(sharedMutex_);
    powerPump_.stop();
    wakeSubscription_.reset();
    // Only enqueue checks this flag, so ticks already posted to the loop still run after stop().
    streamOpen_ = false;
    timerTask_.cancel();
    confirmTask_.cancel();
}

void PipelineService::runLoop() {
    currentWindow_ = deps_.appDatabase.loadCurrentWindow();
    // Completing abandoned windows changes the sessions, so a rebuild is flagged. The pending
    // start is cleared so the rebuild covers the last two days.
    if (deps_.appDatabase.completeAbandonedWindows(currentWindow_)) {
        needsSessionSummaries_ = true;
        pendingSessionStart_.reset();
    }
    // The last completed window is handed once to the first calculate, which resets it. Its start
    // also seeds the history guard, so windows not newer than it are refused.
    sessionAnchor_ = deps_.appDatabase.lastCompletedWindow();
    if (sessionAnchor_) newestCompletedStart_ = sessionAnchor_->timestamp;

    // The tick stream: from here on, sources may yield.
    std::weak_ptr<PipelineService> weak = weak_from_this();
    {
        std::lock_guard lock(sharedMutex_);
        // Opened before the timer and the pump are set up, so their first ticks are not dropped by
        // enqueue.
        streamOpen_ = true;
        timerTask_ = deps_.scheduler.every(durationFromSeconds(timerInterval), durationFromSeconds(timerInterval),
                                           durationFromSeconds(timerTolerance), [weak] {
                                               if (auto self = weak.lock()) self->yieldTick(false);
                                           });
    }
    // Called only after streamOpen_ is true, because listenForPowerEvents keeps the pump only
    // then.
    listenForPowerEvents();
    // The timer's immediate tick.
    handleTick({clock_.now(), clock_.elapsed(), false});
}

void PipelineService::yieldTick(bool afterWake) {
    // Stamped when the source fires, not when the loop gets to it, so a tick waiting in the queue
    // keeps its own time.
    enqueue({clock_.now(), clock_.elapsed(), afterWake});
}

void PipelineService::enqueue(Tick tick) {
    {
        std::lock_guard lock(sharedMutex_);
        // Only this check is under the lock; the post happens outside it, with the tick copied
        // into the task.
        if (!streamOpen_) return;
    }
    std::weak_ptr<PipelineService> weak = weak_from_this();
    deps_.loop.post([weak, tick] {
        if (auto self = weak.lock()) self->handleTick(tick);
    });
}

void PipelineService::noteDidWake() { yieldTick(true); }

void PipelineService::notePowerSourceEvent() {
    const Duration now = clock_.elapsed();
    {
        std::lock_guard lock(sharedMutex_);
        // Events closer than 1 s of elapsed time to the last accepted one are dropped. Events at
        // 0.0, 0.4 and 1.2 s give ticks at 0.0 and 1.2 only.
        if (lastPowerEventTick_ && toSeconds(now - *lastPowerEventTick_) < powerEventSpacing) return;
        lastPowerEventTick_ = now;
    }
    yieldTick(false);
}

bool PipelineService::hasPendingConfirmation() const {
    std::lock_guard lock(sharedMutex_);
    return confirmTask_.active();
}

void PipelineService::scheduleConfirmationIfNeeded() {
    std::lock_guard lock(sharedMutex_);
    // While the gate holds an unconfirmed change, a 1.5 s timer yields one more tick to confirm
    // it. Once nothing is pending, an armed timer is cancelled.
    if (powerGate_.isPending()) {
        if (confirmTask_.active()) return; // one confirmation at a time
        std::weak_ptr<PipelineService> weak = weak_from_this();
        confirmTask_ = deps_.scheduler.after(durationFromSeconds(confirmationDelay), [weak] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard l(self->sharedMutex_);
                // Cleared before the tick is yielded, so the resulting tick's
                // scheduleConfirmationIfNeeded sees no active task and can arm another if the
                // change is still pending.
                self->confirmTask_ = TimerHandle();
            }
            self->yieldTick(false);
        });
    } else {
        confirmTask_.cancel();
    }
}

void PipelineService::reportPulseIfDue(const Tick& tick) {
    if (!deps_.pulse) return;
    // Checked at most once per hour of elapsed time; the first tick with a reading always checks.
    if (lastPulseCheckAt_ && toSeconds(tick.elapsed - *lastPulseCheckAt_) < pulseInterval) return;
    lastPulseCheckAt_ = tick.elapsed;
    const Instant now = tick.date;
    // Through the loop: a report still queued when the program ends finds it gone.
    deps_.main.post([weak = weak_from_this(), now] {
        if (auto self = weak.lock()) self->deps_.pulse->reportIfDue(now);
    });
}

std::optional<double> PipelineService::workWatts(const BatterySnapshot& battery) const {
    const auto w = drainWatts(battery);
    // Rejects an absent drain and also zero, negative and NaN values, since each fails the > 0
    // test.
    if (!w || !(*w > 0)) return std::nullopt;
    // The floor is the last estimate from collect, or 7.5 W before any exists. A 12 W drain then
    // gives 4.5 W, and a 6 W drain gives 0 through the max below.
    const double d = *w - lastFloorWatts_.value_or(fallbackFloorWatts);
    if (std::isnan(d)) return 0.0;
    return std::max(0.0, d);
}

void PipelineService::handleTick(const Tick& tick) {
    const Instant now = tick.date;
    // 1. One battery reading; without one the tick changes nothing.
    const auto battery = deps_.batteryProvider.fetch(now, Uuid::random());
    if (!firstReadingLogged_) {
        firstReadingLogged_ = true;
        log()->info("first battery reading: {}", battery ? "a battery" : "no battery");
    }
    // No reading leaves lastTickDate_ as it was, so the next dt spans every tick without a
    // reading.
    if (!battery) return;
    ++ticksWithReading_;

    // 2. Interval on the clock that counts through sleep.
    const double dt = lastTickDate_ ? toSeconds(tick.elapsed - *lastTickDate_) : timerInterval;
    lastTickDate_ = tick.elapsed;

    // 3. Power source.
    const auto source = powerGate_.admit(battery->isOnBattery, now);
    // Runs right after admit, so the pending state it checks is this tick's.
    scheduleConfirmationIfNeeded();

    // 4, 5.
    if (source == PowerSource::battery) deps_.funnel.noteBatteryDay(now);
    reportPulseIfDue(tick);

    // 6, 7. Smoothing of the discharge watts.
    const bool fresh = MeterFreshness::describesThisSource(battery->measuredSince, powerGate_.changedAt);
    if (source == PowerSource::ac) {
        // Cleared on mains, so a later stretch on battery is smoothed from its own readings only.
        smoothing_.reset();
    } else if (source == PowerSource::battery) {
        // A reading not fresh for this source passes no watts but still passes dt.
        smoothing_.ingest(fresh ? drainWatts(*battery) : std::nullopt, dt);
    }

    // 8. Publish.
    deps_.liveBatteryService.update(LiveBattery{*battery, source, powerGate_.changedAt, smoothing_.smoothedWatts()});

    // 9, 10, 11.
    if (needsSessionSummaries_) {
        needsSessionSummaries_ = false;
        persistSessionSummaries(now);
    }
    deps_.appDatabase.cleanup(now);
    trackCharge(source, *battery, tick);

    // Captured before step 14 overwrites previousSource_ with this tick's source.
    const auto previous = previousSource_;
    // 12. Mains confirmed: the open window is completed and stored. An open
    // window found at launch is stored by the first confirmed mains tick too,
    // instead of being dropped when battery returns.
    if (source == PowerSource::ac && previous != PowerSource::ac && currentWindow_ &&
        currentWindow_->durationSeconds > 0) {
        // Runs only on entering mains, and only for a window with some duration. An empty window
        // is left for step 14 to drop.
        const EnergyWindow completed = deps_.predictionService.finalize(*currentWindow_);
        // Older unsaved windows are written first, so the history guard advances in order and does
        // not refuse them afterwards.
        storeUnsavedCompleted();
        if (!wouldOverwriteHistory(completed)) storeCompleted(completed, std::nullopt);
        currentWindow_.reset();
        // With no pending start, the rebuild below covers the last two days.
        pendingSessionStart_.reset();
        persistSessionSummaries(now);
    }

    // 13. Any change of source.
    if (previous && source && *previous != *source) {
        acMachineWatts_.reset();
        acWallWatts_.reset();
        liveAccumulator_.reset();
        acAccumulator_.reset();
        LiveSampleServiceProtocol* live = &deps_.liveSample;
        // Posted because the live sample service belongs to the views' thread.
        deps_.main.post([live] { live->clear(); });
    }

    // 14.
    if (source) {
        if (*source == PowerSource::battery && previous == PowerSource::ac) {
            // Energy used on mains must not reach the first window on battery.
            currentWindow_.reset();
            // After these resets the next usage fetch only takes a baseline, so counters from
            // mains are not accounted.
            deps_.samplingPolicy.reset();
            deps_.systemUsageProvider.reset();
            if (deps_.managedPowerProvider) deps_.managedPowerProvider->resetBaseline();
            // With no previous collection, the first one on battery is not flagged as a gap unless
            // it follows a wake.
            lastCollectDate_.reset();
        }
        // Updated only when a source is admitted, so a tick with no source keeps the last known
        // one.
        previousSource_ = source;
    }

    // 15, 16, 17.
    const auto recent = workWatts(*battery);
    const bool due = deps_.samplingPolicy.shouldCollect(tick.elapsed, recent);
    // markCollected runs even when collect returned nothing, such as on a baseline fetch.
    if (source == PowerSource::battery && due) {
        collect(tick, *battery);
        if (needsSessionSummaries_) {
            needsSessionSummaries_ = false;
            persistSessionSummaries(now);
        }
        deps_.samplingPolicy.markCollected(tick.elapsed);
    } else {
        collectLiveSampleIfNeeded(tick, *battery, source);
    }
}

bool PipelineService::wouldOverwriteHistory(const EnergyWindow& window) const {
    // Equal starts are refused too: with the newest stored start at 500 s, a window starting at
    // 500 s is not written.
    if (newestCompletedStart_ && window.timestamp <= *newestCompletedStart_) {
        log()->warn("wall clock went back: window {} not stored", window.id);
        return true;
    }
    return false;
}

void PipelineService::storeCompleted(const EnergyWindow& completed, const std::optional<TTESample>& tte) {
    if (deps_.appDatabase.persistCompleted(completed, tte)) {
        noteStored(completed);
    } else {
        keepUnsaved(completed, tte);
    }
}

void PipelineService::keepUnsaved(const EnergyWindow& completed, const std::optional<TTESample>& tte) {
    // 40 windows of 90 s each cover 3 600 s; beyond that the oldest is dropped.
    if (unsavedCompleted_.size() >= maxUnsavedCompleted) {
        log()->warn("store keeps failing: window {} dropped unsaved", unsavedCompleted_.front().window.id);
        unsavedCompleted_.pop_front();
    }
    unsavedCompleted_.push_back({completed, tte});
}

void PipelineService::storeUnsavedCompleted() {
    // Oldest first; a failure leaves the rest for the next write.
    while (!unsavedCompleted_.empty()) {
        const auto& next = unsavedCompleted_.front();
        // Stops at the first failure, so the queue keeps its order for the next write.
        if (!deps_.appDatabase.persistCompleted(next.window, next.tte)) return;
        noteStored(next.window);
        unsavedCompleted_.pop_front();
    }
}

void PipelineService::noteStored(const EnergyWindow& completed) {
    // Only moves forward, so storing an older unsaved window never lowers the guard.
    if (!newestCompletedStart_ || completed.timestamp > *newestCompletedStart_)
        newestCompletedStart_ = completed.timestamp;
}

std::optional<EnergyWindow> PipelineService::collect(const Tick& tick, const BatterySnapshot& battery) {
    const Instant now = tick.date;
    // 1. Process energy; the first call after a reset only takes a baseline.
    auto sample = deps_.systemUsageProvider.fetch(now, battery.snapshotID);
    // No sample means nothing happens, including the baseline fetch right after a reset, and
    // lastCollectDate_ is not advanced.
    if (!sample) return std::nullopt;
    // 2. Live shares move on even when the sample is not accounted.
    accumulateLiveShares(sample->processes, sample->interval, now, battery, tick.afterWake);

    // 3.
    if (!battery.dischargeRate) return std::nullopt;
    const double W = *battery.dischargeRate;

    // 4-8. Display, idle floor (learned from the smoothed watts).
    const DisplayState display = deps_.displayState();
    // The floor learns from the smoothed watts, falling back on the raw rate. The estimate below
    // is asked with the raw rate.
    floorEstimator_.record(smoothing_.smoothedWatts().value_or(W), now, display.key(), display.isDisplayOn);
    const auto floor = floorEstimator_.estimate(W, display.key(), display.isUnfamiliar());
    lastFloorWatts_ = floor.watts;
    // Copied before calculate, so the session-start comparison below sees the window as it was.
    const std::optional<EnergyWindow> existing = currentWindow_;

    // 9. A gap: after a wake, or more than 90 s since the last accounted sample.
    const bool precededByGap =
        tick.afterWake || (lastCollectDate_ && toSeconds(tick.elapsed - *lastCollectDate_) > gapSeconds);

    // 10, 11.
    std::optional<ManagedPowerProvider::Sample> managed;
    if (deps_.managedPowerProvider) managed = deps_.managedPowerProvider->sample(now);
    EnergyProjectionEnvironment env;
    env.floor = floor;
    env.display = display;
    env.activityNJ = sample->usage.activityNJ;
    env.coalitionRemainderNJ = sample->usage.coalitionRemainderNJ;
    env.coalitionMeasured = sample->usage.coalitionMeasured;
    env.precededByGap = precededByGap;
    env.managed = managed;
    env.sessionAnchor = sessionAnchor_;

    // 12. The sampler's own interval, not the time since the previous tick.
    auto result =
        deps_.predictionService.calculate(now, sample->interval, battery, sample->processes, existing, env);
    // With no result, currentWindow_, lastCollectDate_ and the anchor stay as they were.
    if (!result) return std::nullopt;

    // 13-15.
    sessionAnchor_.reset();
    std::optional<EnergyWindow> completed = result->completedWindow;
    if (completed) {
        needsSessionSummaries_ = true;
        // A completed window's session start is taken first; the open window's new start fills it
        // only when none is pending.
        pendingSessionStart_ = completed->sessionStartedAt;
    }
    const std::optional<Instant> before = existing ? existing->sessionStartedAt : std::nullopt;
    if (result->currentWindow.sessionStartedAt != before) {
        needsSessionSummaries_ = true;
        if (!pendingSessionStart_) pendingSessionStart_ = result->currentWindow.sessionStartedAt;
    }

    // 16, 17.
    if (completed && EnergyWindowShares::isUsableMeasurement(*completed)) deps_.funnel.noteFirstMeasurement(now);
    if (completed) deps_.floorRegression.record(*completed, display.regressionKey(), tick.elapsed);

    // 18-20. A completed window is written at once; the open one every 30 s.
    if (completed && wouldOverwriteHistory(*completed)) completed.reset();
    std::optional<TTESample> tte;
    if (completed) tte = TTESample::from(*completed, battery);
    const bool writeDue =
        !lastCurrentPersistAt_ || toSeconds(tick.elapsed - *lastCurrentPersistAt_) >= currentPersistInterval;
    if (completed || writeDue) {
        storeUnsavedCompleted();
        // An open window that would overwrite history is not written, but a completed one is still
        // stored on its own.
        if (wouldOverwriteHistory(result->currentWindow)) {
            if (completed) storeCompleted(*completed, tte);
        } else if (deps_.appDatabase.persist(completed, result->currentWindow, tte)) {
            if (completed) noteStored(*completed);
            // Advanced only on success, so a failed write is retried at the next collection.
            lastCurrentPersistAt_ = tick.elapsed;
        } else if (completed) {
            keepUnsaved(*completed, tte);
        }
    }

    // 21, 22.
    currentWindow_ = result->currentWindow;
    lastCollectDate_ = tick.elapsed;
    return completed;
}

void PipelineService::collectLiveSampleIfNeeded(const Tick& tick, const BatterySnapshot& battery,
                                                std::optional<PowerSource> source) {
    const Instant now = tick.date;
    // Nobody watching: the process walk is not worth its cost.
    if (!deps_.visibility.mirror()) return;
    // While a window is open on battery the collections move the live shares.
    if (source == PowerSource::battery && currentWindow_) return;
    auto sample = deps_.systemUsageProvider.fetch(now, battery.snapshotID);
    if (!sample) return;
    if (source == PowerSource::battery) {
        // afterWake is always false here; only collect passes the tick's wake flag.
        accumulateLiveShares(sample->processes, sample->interval, now, battery, false);
        return;
    }

    // The breakdown on mains (or before any source is admitted).
    if (!MeterFreshness::describesThisSource(battery.measuredSince, powerGate_.changedAt)) return;
    if (!battery.systemLoadWatts || !battery.adapterDeliveredWatts) return;
    // Both averages are rolling windows over 90 s of sample intervals, cleared on any source
    // change.
    acMachineWatts_.add(*battery.systemLoadWatts, sample->interval, now);
    acWallWatts_.add(*battery.adapterDeliveredWatts, sample->interval, now);
    const auto machine = acMachineWatts_.average();
    if (!machine) return;
    const auto adapter = acWallWatts_.average();
    if (!adapter) return;
    const double floor = floorEstimator_.estimate(*machine, deps_.displayState()).watts;
    (void)acAccumulator_.add(deps_.aggregation.groupedByEnergyNJ(sample->processes), sample->interval, false);
    std::optional<ManagedPowerProvider::Sample> managed;
    if (deps_.managedPowerProvider) managed = deps_.managedPowerProvider->sample(now);
    // At most 5 rows, weighted by the energies summed since the last reset.
    auto breakdown = deps_.aggregation.acBreakdown(sample->processes, acAccumulator_.energyByGroup(), *machine,
                                                   *adapter, floor, managed, breakdownRows,
                                                   acMachineWatts_.measuredSeconds());
    // Without one the last breakdown ages out on its own.
    if (!breakdown) return;
    LiveSampleServiceProtocol* live = &deps_.liveSample;
    deps_.main.post([live, b = std::move(*breakdown), now] { live->update(b, now); });
}

void PipelineService::accumulateLiveShares(const std::vector<ProcessUsageSnapshot>& processes, double interval,
                                           Instant now, const BatterySnapshot& battery, bool afterWake) {
    LiveSampleServiceProtocol* live = &deps_.liveSample;
    const bool accepted = liveAccumulator_.add(deps_.aggregation.groupedByEnergyNJ(processes), interval, afterWake);
    if (!accepted) {
        // Ignored, or restarted after a gap: the figure shown no longer holds.
        deps_.main.post([live] { live->clear(); });
        return;
    }
    LiveShares shares =
        liveAccumulator_.shares(std::numeric_limits<std::size_t>::max(), poolShareOfMachine(battery));
    // An empty result posts nothing, so the last figure stays shown.
    if (shares.items.empty()) return;
    deps_.main.post([live, s = std::move(shares), now] { live->update(s, now); });
}

double PipelineService::poolShareOfMachine(const BatterySnapshot& battery) const {
    return poolShareOfMachine(currentWindow_, battery, [this](double watts) {
        return floorEstimator_.estimate(watts, deps_.displayState()).watts;
    });
}

double PipelineService::poolShareOfMachine(const std::optional<EnergyWindow>& window, const BatterySnapshot& battery,
                                           const std::function<double(double watts)>& floorWatts) {
    // An open window with energy decides the share: managed fraction × named share of the managed
    // energy.
    if (window && window->totalEnergyWh > 0)
        return EnergyWindowShares::managedFraction(*window) * EnergyWindowShares::namedShareOfManaged(*window);
    // Unlike the pacing of the samples, this falls back on the machine's load.
    const auto w = battery.dischargeRate ? battery.dischargeRate : battery.systemLoadWatts;
    if (!w || !(*w > 0)) return 1; // NaN fails the test too
    return EnergyWindowShares::managedFraction(*w, floorWatts(*w));
}

void PipelineService::persistSessionSummaries(Instant now) {
    // Counted before the early return, so every call counts, even one that writes nothing.
    ++sessionSummaryRebuilds_; // counted so the loop's rebuild points can be checked
    // From just before the pending session, else the last two days.
    const Instant since = pendingSessionStart_ ? pendingSessionStart_->addingSeconds(-summaryLeadSeconds)
                                               : now.addingSeconds(-summarySpanSeconds);
    const auto windows = windowsForSummaries(deps_.appDatabase.completedWindows(since), currentWindow_);
    if (windows.empty()) return;
    std::optional<EnergyWindow> anchor;
    if (pendingSessionStart_) anchor = deps_.appDatabase.lastCompletedWindow(*pendingSessionStart_);
    const auto summaries = SessionSummaryBuilder::summaries(windows, anchor, deps_.aggregation, now, osVersion());
    // The store logs a failed write; the next rebuild writes it again.
    for (const auto& summary : summaries) (void)deps_.appDatabase.save(summary);
}

std::vector<EnergyWindow> PipelineService::windowsForSummaries(std::vector<EnergyWindow> completed,
                                                               const std::optional<EnergyWindow>& current) {
    // Both charge readings must be above 0, which NaN also fails. The open window then goes in
    // front of the completed ones.
    if (!current || !(current->firstChargePercent > 0) || !(current->lastChargePercent > 0)) return completed;
    completed.insert(completed.begin(), *current);
    return completed;
}

const std::optional<std::string>& PipelineService::osVersion() {
    // A function-local static is initialised once, and thread-safely, so the files and uname are
    // read on the first call only.
    static const std::optional<std::string> version = [] {
        // Each os-release file is read up to 64 KiB.
        constexpr std::size_t cap = 64 * 1024;
        std::optional<std::string> kernel;
        utsname u{};
        if (uname(&u) == 0) kernel = u.release;
        return osVersion(readFileCapped("/etc/os-release", cap), readFileCapped("/usr/lib/os-release", cap), kernel);
    }();
    return version;
}

std::optional<std::string> PipelineService::osVersion(const std::optional<std::string>& osRelease,
                                                      const std::optional<std::string>& fallbackOSRelease,
                                                      const std::optional<std::string>& kernelRelease) {
    // The fallback file counts only when the first one is missing, as the os-release rules say.
    const std::optional<std::string>& release = osRelease ? osRelease : fallbackOSRelease;
    if (release)
        if (const auto id = versionID(*release))
            if (auto version = majorMinor(*id)) return version;
    if (kernelRelease) return majorMinor(*kernelRelease);
    return std::nullopt;
}

void PipelineService::trackCharge(std::optional<PowerSource> source, const BatterySnapshot& battery,
                                  const Tick& tick) {
    // A tick with no admitted source neither opens nor closes a charge.
    if (!source) return;
    if (*source == PowerSource::battery) {
        if (openCharge_) {
            (void)deps_.appDatabase.save(*openCharge_);
            openCharge_.reset();
            chargeFlushedAt_.reset();
        }
        return;
    }
    ChargeSummary charge;
    if (openCharge_) {
        charge = *openCharge_;
    } else {
        // A new charge is keyed and started by the tick's wall time.
        charge.id = tick.date.identifier();
        charge.startedAt = tick.date;
        charge.endedAt = tick.date;
        charge.startChargePercent = battery.chargePercent;
        charge.adapterWatts = std::nullopt;
        charge.maxDeliveredWatts = 0;
    }
    charge.endedAt = tick.date;
    charge.endChargePercent = battery.chargePercent;
    // The adapter rating keeps its last known value when a reading lacks it.
    if (battery.adapterWatts) charge.adapterWatts = battery.adapterWatts;
    // The peak delivered power is kept, and a reading without it counts as 0 W.
    charge.maxDeliveredWatts = std::max(charge.maxDeliveredWatts, battery.adapterDeliveredWatts.value_or(0));
    openCharge_ = charge;
    // Saved at the first mains tick, then at least 90 s of elapsed time apart. A failed save
    // leaves the mark unchanged, so the next tick tries again.
    if (!chargeFlushedAt_ || toSeconds(tick.elapsed - *chargeFlushedAt_) >= chargeFlushInterval) {
        if (deps_.appDatabase.save(charge)) chargeFlushedAt_ = tick.elapsed;
    }
}

} // namespace vantorel
