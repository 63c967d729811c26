/*
 * Hosts the popover's and statistics window's view models and feeds them from the live battery
 * stream and two store observations. create puts the object under a shared_ptr before wiring the
 * statistics, journal, nights and battery-health models, then the quit and device parts, and only
 * then calls start; every step takes weak_from_this, which needs that owner. Stream values arrive
 * on one serial queue, either given or made here, and update the queue-only state in q_: which
 * surfaces are open, the newest battery sample held back while nothing shows, and a pending
 * consumption refresh. Visibility handlers hop onto that queue to change the flags and flush what
 * waited. Each listener registers a stop with Listeners, and the destructor runs those stops.
 */
#include "core/viewmodel/ContentViewModel.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "core/alerts/SavingsService.h"
#include "core/analytics/FunnelTracker.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/platform/LinkLauncher.h"
#include "core/sensors/BluetoothBatteryService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/sensors/WirelessDeviceMemory.h"
#include "core/store/AppDatabase.h"
#include "core/support/Log.h"
#include "core/support/StreamPump.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "core/viewmodel/AppHistoryModel.h"
#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/ConnectedDevicesModel.h"
#include "core/viewmodel/DemoData.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/NightsModel.h"
#include "core/viewmodel/QuitFlowModel.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"
#include "core/viewmodel/RecommendationModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/SystemLinks.h"

namespace vantorel {
namespace {

// With doubling capped at lastRetrySeconds, successive failures wait 1, 2, 4 and so on up to 256
// s, then 300 s each time after that.
constexpr double firstRetrySeconds = 1;
constexpr double lastRetrySeconds = 300;

// Uses the given executor when there is one. Otherwise it creates a serial queue and an executor
// over it and stores both in the model's own members, so the returned reference outlives this
// call.
Executor& queueFor(Executor* given, std::shared_ptr<SerialQueue>& own, std::unique_ptr<SerialQueueExecutor>& exec) {
    if (given) return *given;
    own = std::make_shared<SerialQueue>("predictionsQueue");
    exec = std::make_unique<SerialQueueExecutor>(*own);
    return *exec;
}

} // namespace

// Named, not anonymous: the model's member template captures it.
namespace listening {

// One store observation taken in on the model's queue. A failed observation
// would leave the lists frozen, so it is subscribed again after a pause that
// doubles up to five minutes; a value resets the pause.
template <class T>
class StoreListener : public std::enable_shared_from_this<StoreListener<T>> {
public:
    StoreListener(std::function<StoreStream<T>()> subscribe, std::function<void(const T&)> take, Executor& queue,
                  Scheduler& scheduler, const char* what)
        : subscribe_(std::move(subscribe)), take_(std::move(take)), queue_(queue), scheduler_(scheduler),
          what_(what) {}

    // Subscribes afresh each time and replaces any earlier pump; it runs at first and again after
    // each backoff. Once stop has run, it does nothing. Values and stream ends reach the listener
    // through weak pointers, so a running pump never keeps it alive.
    void attach() {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        std::weak_ptr<StoreListener> weak = this->weak_from_this();
        pump_ = StreamPump<StoreStream<T>>(
            subscribe_(), queue_,
            [weak](T value) {
                if (auto self = weak.lock()) self->take(value);
            },
            [weak](StoreStream<T>& stream) {
                if (auto self = weak.lock()) self->ended(stream.error());
            });
    }

    // Takes the same lock as attach and ended, so after stop no new pump or retry timer can be set
    // up.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        pump_.stop();
        backoff_.cancel();
    }

private:
    // On the queue, like ended().
    void take(const T& value) {
        retry_ = firstRetrySeconds; // it works again
        take_(value);
    }

    // Called when the stream fails or ends. It logs the error, schedules attach after the current
    // pause, then doubles the pause for the next failure.
    void ended(std::optional<std::string> error) {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        logger("ContentViewModel")
            ->error("{} observation failed ({}); listening again in {:.0f} s", what_,
                    error.value_or("the observation ended"), retry_);
        std::weak_ptr<StoreListener> weak = this->weak_from_this();
        // The timer fires on the scheduler, then posts to the queue, so attach runs in order with
        // the values the queue handles. The weak pointer lets a listener that is already gone be
        // skipped.
        backoff_ = scheduler_.after(durationFromSeconds(retry_), [weak, &queue = queue_] {
            queue.post([weak] {
                if (auto self = weak.lock()) self->attach();
            });
        });
        // For example, after three failures in a row the next pause is 8 s. A value arriving in
        // take puts it back to 1 s.
        retry_ = std::min(retry_ * 2, lastRetrySeconds);
    }

    std::function<StoreStream<T>()> subscribe_;
    std::function<void(const T&)> take_;
    Executor& queue_;
    Scheduler& scheduler_;
    const char* what_;
    double retry_ = firstRetrySeconds;
    std::mutex mutex_;
    bool stopped_ = false;
    StreamPump<StoreStream<T>> pump_;
    TimerHandle backoff_;
};

} // namespace listening

// How the model's listeners are stopped when it goes; one added after that
// is stopped at once.
struct ContentViewModel::Listeners {
    // Guards both the closed flag and the list, since listeners can be added from the queue while
    // the model is being destroyed.
    std::mutex mutex;
    bool closed = false;
    std::vector<std::function<void()>> stops;

    void add(std::function<void()> stop) {
        {
            std::lock_guard lock(mutex);
            if (!closed) {
                // While the model is still open, the stop is only kept for closeAll.
                stops.push_back(std::move(stop));
                return;
            }
        }
        // Runs outside the lock, so a stop that itself touches Listeners cannot block on the
        // mutex.
        stop();
    }
    void closeAll() {
        std::vector<std::function<void()>> all;
        {
            std::lock_guard lock(mutex);
            closed = true;
            // Swaps the stops out under the lock and runs them after releasing it. Any stop added
            // from then on runs at once through add.
            all.swap(stops);
        }
        for (const auto& stop : all) stop();
    }
};

std::shared_ptr<ContentViewModel> ContentViewModel::create(
    AppDatabase& appDatabase, const EnergyAggregationServiceProtocol& energyAggregationService,
    LiveBatteryService& liveBatteryService, FunnelTracker& funnel, SavingsService& savingsService,
    PopoverVisibilityService& visibility, AppSettings& settings,
    std::unique_ptr<ConsumptionModelBuilder> consumptionBuilder, bool hasBattery, bool canMeasureProcesses,
    PassiveReceiptService* passiveReceipts, Environment environment) {
    // These are taken out first because environment is moved into the constructor next; defaults
    // is bound before that move.
    auto readBiography = std::move(environment.readBiography);
    auto readSleepEpisodes = std::move(environment.readSleepEpisodes);
    auto storeFile = std::move(environment.storeFile);
    auto machine = std::move(environment.machine);
    Preferences& defaults = environment.defaults;
    // The model gets its shared owner before any wiring, because the following calls take
    // weak_from_this, which yields nothing before an owner exists.
    std::shared_ptr<ContentViewModel> model(new ContentViewModel(
        appDatabase, energyAggregationService, liveBatteryService, funnel, savingsService, visibility, settings,
        std::move(consumptionBuilder), hasBattery, canMeasureProcesses, passiveReceipts, std::move(environment)));
    // The order matters: statistics, journal and health first, then the quit and device parts, and
    // start last, so the listeners and visibility handlers find every child model in place.
    model->hostStatistics(std::move(readBiography), std::move(readSleepEpisodes), std::move(storeFile));
    model->hostQuitAndDevices(std::move(machine), defaults);
    model->start();
    return model;
}

void ContentViewModel::hostStatistics(std::function<BatteryBiography()> readBiography,
                                      std::function<std::vector<SleepEpisode>()> readSleepEpisodes,
                                      std::filesystem::path storeFile) {
    // Every hook captures only a weak pointer, so the child models never keep this model alive and
    // do nothing once it is gone.
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    StatsModel::Hooks hooks{
        // Queue: the session start is the queue's own.
        .sessionStart = [weak]() -> std::optional<Instant> {
            // Read on the queue, where sessionStart is kept, without locking.
            if (auto self = weak.lock()) return self->q_->sessionStart;
            return std::nullopt;
        },
        .windowOpened =
            [weak] {
                if (auto self = weak.lock()) {
                    self->batteryHealth_->windowOpened();
                    self->funnel_.noteStatsWindowOpened();
                }
            },
        .visibilityChanged =
            [weak](bool open) {
                if (auto self = weak.lock()) self->visibility_.setIsStatsWindowVisible(open);
            },
        .queueOpenChanged =
            [weak](bool open) {
                auto self = weak.lock();
                if (!self) return;
                auto& q = *self->q_;
                q.isStatsWindowOpen = open;
                if (!open) return;
                // When the window opens, the battery sample held back while nothing was shown is
                // published at once, and the slot is emptied.
                if (auto pending = std::exchange(q.pendingBattery, std::nullopt)) self->publishPresentation(*pending);
            },
        .refreshConsumption =
            [weak] {
                if (auto self = weak.lock()) self->refreshConsumption();
            },
        .refreshJournal =
            [weak] {
                if (auto self = weak.lock()) self->refreshJournal();
            },
    };
    // Queue: the popover's builder, so both lists are made by the same rules.
    auto make = [weak](const WindowList& windows, int minWindows) {
        // Once the model is gone, the statistics get an empty list.
        if (auto self = weak.lock()) return self->consumptionBuilder_->makeConsumptionModel(windows.toVector(), minWindows);
        return ConsumptionViewModel{};
    };
    stats_ = std::make_unique<StatsModel>(appDatabase_, queue_, main_, clock_, std::move(make), std::move(hooks));
    navigation_ = std::make_unique<StatsNavigation>(*stats_, [&funnel = funnel_] { funnel.noteNightOpened(); });
    journal_ = std::make_unique<JournalModel>(
        appDatabase_, queue_, main_, clock_, *stats_, *navigation_, std::move(storeFile),
        JournalModel::Hooks{
            // Queue: the erased windows took the tracked session with them.
            .resetSession =
                [weak] {
                    if (auto self = weak.lock()) {
                        // Order matters: the session tracking is reset first, then the last
                        // observation is forgotten, then the session start is handed over again.
                        self->resetSession();
                        self->q_->lastObservation.reset();
                        self->handOverSessionStart();
                    }
                },
            .refreshSavings = [&savings = savingsService_] { savings.refresh(); },
            .clearQuitReceipt =
                [weak] {
                    if (auto self = weak.lock()) self->dismissQuitFlow();
                },
        });
    nights_ = std::make_unique<NightsModel>(appDatabase_, queue_, main_, clock_, *navigation_,
                                            std::move(readSleepEpisodes));
    // Health reads the live battery and the clock through references to this model's services at
    // each call, not through copies taken now.
    batteryHealth_ = std::make_unique<BatteryHealthModel>(
        appDatabase_, queue_, main_, std::move(readBiography),
        [&live = liveBatteryService_] { return live.current(); }, [&clock = clock_] { return clock.now(); });
}

ContentViewModel::ContentViewModel(AppDatabase& appDatabase,
                                   const EnergyAggregationServiceProtocol& energyAggregationService,
                                   LiveBatteryService& liveBatteryService, FunnelTracker& funnel,
                                   SavingsService& savingsService, PopoverVisibilityService& visibility,
                                   AppSettings& settings, std::unique_ptr<ConsumptionModelBuilder> consumptionBuilder,
                                   bool hasBattery, bool canMeasureProcesses, PassiveReceiptService* passiveReceipts,
                                   Environment environment)
    : appDatabase_(appDatabase), energyAggregationService_(energyAggregationService),
      liveBatteryService_(liveBatteryService), funnel_(funnel), savingsService_(savingsService),
      visibility_(visibility), settings_(settings), hasBattery_(hasBattery),
      canMeasureProcesses_(canMeasureProcesses), clock_(environment.clock), main_(environment.main),
      scheduler_(environment.scheduler), demoMode_(environment.demoMode),
      observations_(environment.observations.value_or(Observations{
          [&appDatabase] { return appDatabase.completedWindowsStream(); },
          [&appDatabase] { return appDatabase.sessionSummaryStream(); }})),
      queue_(queueFor(environment.queue, ownQueue_, ownQueueExecutor_)),
      factService_(environment.defaults, environment.clock), consumptionBuilder_(std::move(consumptionBuilder)),
      passiveReceipts_(passiveReceipts), hiddenApps_(environment.defaults),
      ownBundleID_(std::move(environment.ownBundleID)), now_(environment.clock.now()),
      q_(std::make_unique<Queued>()), listeners_(std::make_shared<Listeners>()) {}

void ContentViewModel::start() {
    // Demo mode shows a fixed header and list and starts no listeners, visibility handling or
    // journal reads.
    if (demoMode_) {
        header_.set(DemoData::header());
        consumption_.set(DemoData::consumption());
        return;
    }
    if (!hasBattery_) header_.set(HeaderViewModel::noBattery());
    // Without a per-process counter nothing can be split, whatever the battery.
    if (!canMeasureProcesses_) header_.set(HeaderViewModel::noEnergyCounter());
    // Visibility is hooked before the streams start, so a popover opening during startup already
    // updates the queue's flags.
    observeVisibility();
    startListeningBatteryChanges();
    startListeningWindowChanges();
    refreshJournal();
    primeBiography();
}

ContentViewModel::~ContentViewModel() {
    // Listeners stop first, so no stream or retry posts more work while the members are torn down.
    listeners_->closeAll();
    // The last reference may go on our own queue's thread, which cannot join
    // itself: the main thread lets the queue go instead.
    if (ownQueue_ && ownQueue_->isCurrent()) main_.post([queue = std::move(ownQueue_)] {});
    if (sideQueue_ && sideQueue_->isCurrent())
        main_.post([queue = std::shared_ptr<SerialQueue>(std::move(sideQueue_))] {});
}

// Each task holds only a weak pointer, so a task that runs after the model is gone is dropped.
void ContentViewModel::onQueue(std::function<void(ContentViewModel&)> task) {
    queue_.post([weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

void ContentViewModel::onMain(std::function<void(ContentViewModel&)> task) {
    main_.post([weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

// --- visibility ----------------------------------------------------------------

void ContentViewModel::observeVisibility() {
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    // The callbacks capture weak pointers, so the visibility service never keeps the model alive.
    visibility_.onBecameVisible = [weak] {
        if (auto self = weak.lock()) self->popoverBecameVisible();
    };
    visibility_.onBecameHidden = [weak] {
        if (auto self = weak.lock()) self->popoverBecameHidden();
    };
}

// The time and funnel notes are handled on the calling thread, while the queue-only flags change
// inside onQueue.
void ContentViewModel::popoverBecameVisible() {
    const auto at = clock_.now();
    now_.set(at);
    funnel_.notePopoverOpened();
    factService_.popoverDidOpen(at);
    onQueue([](ContentViewModel& self) {
        auto& q = *self.q_;
        q.isPopoverVisible = true;
        // The kept sample first, so the header is current before the list is rebuilt.
        if (auto pending = std::exchange(q.pendingBattery, std::nullopt)) self.publishPresentation(*pending);
        // A refresh marked as needed runs now, and its flag is cleared, so it runs only once
        // however long it waited.
        if (std::exchange(q.needsConsumptionRefresh, false)) self.refreshConsumptionFromQueue();
    });
    // Devices are primed on the calling thread, after the queue task has been posted.
    devices_->primeWirelessDevices();
}

void ContentViewModel::popoverBecameHidden() {
    // Devices are remembered with the time of the last opening, not the moment the popover closes.
    devices_->rememberDevices(now_.get());
    bluetoothAudio_->stop();
    onQueue([](ContentViewModel& self) { self.q_->isPopoverVisible = false; });
}

// --- listeners -----------------------------------------------------------------

void ContentViewModel::startListeningBatteryChanges() {
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    // The pump lives in a shared_ptr held by its stop closure, so Listeners keeps it running until
    // closeAll.
    auto pump = std::make_shared<StreamPump<AsyncStream<LiveBattery>>>(
        liveBatteryService_.stream(), queue_, [weak](LiveBattery live) {
            if (auto self = weak.lock()) self->handleBattery(live);
        });
    listeners_->add([pump] { pump->stop(); });
}

template <class T>
void ContentViewModel::listen(std::function<StoreStream<T>()> subscribe,
                              std::function<void(ContentViewModel&, const T&)> forward, const char* what) {
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    // The forwarding closure holds the model weakly, and Listeners holds the listener, so neither
    // owns the other.
    auto listener = std::make_shared<listening::StoreListener<T>>(
        std::move(subscribe),
        [weak, forward = std::move(forward)](const T& value) {
            if (auto self = weak.lock()) forward(*self, value);
        },
        queue_, scheduler_, what);
    listeners_->add([listener] { listener->stop(); });
    // Attached after the stop is registered, so a model already closing stops the listener before
    // it subscribes.
    listener->attach();
}

void ContentViewModel::startListeningWindowChanges() {
    listen<std::string>(observations_.sessionSummaries,
                        [](ContentViewModel& self, const std::string&) { self.refreshJournal(); }, "session summary");
    // Every completed window rebuilds the consumption list on the queue. The statistics refresh
    // goes to main only when the queue's flag says the window is open.
    listen<std::int64_t>(observations_.completedWindows,
                         [](ContentViewModel& self, const std::int64_t&) {
                             self.refreshConsumptionFromQueue();
                             // The queue's copy of the flag: in order with the opening and closing.
                             if (self.q_->isStatsWindowOpen)
                                 self.onMain([](ContentViewModel& s) { s.refreshStats(); });
                         },
                         "completed window");
}

void ContentViewModel::refreshJournal() { journal_->refreshJournal(); }

void ContentViewModel::primeBiography() { batteryHealth_->primeBiography(); }

// Session tracking runs for every sample, and only the publishing waits until the popover or
// statistics window is shown.
void ContentViewModel::handleBattery(const LiveBattery& battery) {
    trackSession(battery);
    auto& q = *q_;
    if (!q.isPopoverVisible && !q.isStatsWindowOpen) {
        q.pendingBattery = battery; // only the newest waits
        return;
    }
    publishPresentation(battery);
}

// --- statistics window ---------------------------------------------------------

bool ContentViewModel::isStatsWindowOpen() const { return stats_->isStatsWindowOpen().get(); }

void ContentViewModel::setStatsWindowOpen(bool open) { stats_->setStatsWindowOpen(open); }

Subscription ContentViewModel::observeIsStatsWindowOpen(std::function<void(const bool&)> cb) {
    return stats_->isStatsWindowOpen().subscribe(std::move(cb));
}

void ContentViewModel::refreshStats() { stats_->refreshStats(); }

void ContentViewModel::eraseMeasurements() { journal_->eraseMeasurements(); }

void ContentViewModel::requestNight(const SessionGap& gap) { nights_->requestNight(gap); }

void ContentViewModel::resetStatsNavigation() { navigation_->resetStatsNavigation(); }

std::optional<std::string> ContentViewModel::runningSessionID() const {
    // now_ is the time of the last popover opening, or of construction, not the current clock.
    return journal_->runningSessionID(now_.get());
}

std::optional<SessionSummary> ContentViewModel::previousSession() const {
    return journal_->previousSession(now_.get());
}

std::optional<SessionSummary> ContentViewModel::lastSessionReceipt() const {
    return journal_->lastSessionReceipt(isRunningOnBattery());
}

void ContentViewModel::openSessionFromJournal(const SessionSummary& summary) {
    journal_->openSessionFromJournal(summary, now_.get());
}

// --- computed ------------------------------------------------------------------

bool ContentViewModel::isRunningOnBattery() const {
    const auto live = liveBatteryService_.current();
    // With no live sample, or an unknown power source, the machine counts as not on battery.
    return live && live->snapshot.isOnBattery.value_or(false);
}

std::optional<double> ContentViewModel::liveMachineWatts() const {
    const auto h = header_.get();
    // The header's discharge watts count only when it shows a battery session of at least one
    // minute. Otherwise, including when not on battery, there is no figure.
    if (const auto* b = h.asOnBattery(); b && b->sessionMinutes && *b->sessionMinutes >= 1) return b->dischargeWatts;
    return std::nullopt;
}

SavingsSummary ContentViewModel::savings() const { return savingsService_.summary().get(); }

} // namespace vantorel
