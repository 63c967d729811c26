#include "core/viewmodel/ContentViewModel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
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
#include "core/support/ProgramThread.h"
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

constexpr auto listenerPoll = std::chrono::milliseconds(100);
constexpr double firstRetrySeconds = 1;
constexpr double lastRetrySeconds = 300;

Executor& queueFor(Executor* given, std::shared_ptr<SerialQueue>& own, std::unique_ptr<SerialQueueExecutor>& exec) {
    if (given) return *given;
    own = std::make_shared<SerialQueue>("predictionsQueue");
    exec = std::make_unique<SerialQueueExecutor>(*own);
    return *exec;
}

// A pause timed by the scheduler, armed before anyone hears of it.
class Backoff {
public:
    Backoff(Scheduler& scheduler, double seconds) : gate_(std::make_shared<Gate>()) {
        timer_ = scheduler.after(durationFromSeconds(seconds), [gate = gate_] {
            {
                std::lock_guard lock(gate->mutex);
                gate->fired = true;
            }
            gate->cv.notify_all();
        });
    }
    // False when the listener was stopped first.
    bool wait(const std::atomic<bool>& stop) {
        std::unique_lock lock(gate_->mutex);
        while (!gate_->fired) {
            if (stop.load()) return false;
            gate_->cv.wait_for(lock, listenerPoll);
        }
        return !stop.load();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool fired = false;
    };
    std::shared_ptr<Gate> gate_;
    TimerHandle timer_;
};

} // namespace

struct ContentViewModel::ListenerClosers {
    std::mutex mutex;
    bool closed = false;
    std::map<std::size_t, StreamCloser> current;

    // The listener's stream of the moment; false (and the stream closed)
    // once the model is going.
    bool set(std::size_t listener, StreamCloser closer) {
        {
            std::lock_guard lock(mutex);
            if (!closed) {
                current[listener] = std::move(closer);
                return true;
            }
        }
        closer.close();
        return false;
    }
    void closeAll() {
        std::map<std::size_t, StreamCloser> all;
        {
            std::lock_guard lock(mutex);
            closed = true;
            all.swap(current);
        }
        for (const auto& [listener, closer] : all) closer.close();
    }
};

std::shared_ptr<ContentViewModel::ListenerClosers> ContentViewModel::listenerClosers() {
    if (!closers_) closers_ = std::make_shared<ListenerClosers>();
    return closers_;
}

std::shared_ptr<ContentViewModel> ContentViewModel::create(
    AppDatabase& appDatabase, const EnergyAggregationServiceProtocol& energyAggregationService,
    LiveBatteryService& liveBatteryService, FunnelTracker& funnel, SavingsService& savingsService,
    PopoverVisibilityService& visibility, AppSettings& settings,
    std::unique_ptr<ConsumptionModelBuilder> consumptionBuilder, bool hasBattery, bool canMeasureProcesses,
    PassiveReceiptService* passiveReceipts, Environment environment) {
    auto readBiography = std::move(environment.readBiography);
    auto readSleepEpisodes = std::move(environment.readSleepEpisodes);
    auto storeFile = std::move(environment.storeFile);
    auto machine = std::move(environment.machine);
    Preferences& defaults = environment.defaults;
    std::shared_ptr<ContentViewModel> model(new ContentViewModel(
        appDatabase, energyAggregationService, liveBatteryService, funnel, savingsService, visibility, settings,
        std::move(consumptionBuilder), hasBattery, canMeasureProcesses, passiveReceipts, std::move(environment)));
    model->hostStatistics(std::move(readBiography), std::move(readSleepEpisodes), std::move(storeFile));
    model->hostQuitAndDevices(std::move(machine), defaults);
    model->start();
    return model;
}

void ContentViewModel::hostStatistics(std::function<BatteryBiography()> readBiography,
                                      std::function<std::vector<SleepEpisode>()> readSleepEpisodes,
                                      std::filesystem::path storeFile) {
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    StatsModel::Hooks hooks{
        // Queue: the session start is the queue's own.
        .sessionStart = [weak]() -> std::optional<Instant> {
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
      q_(std::make_unique<Queued>()) {}

void ContentViewModel::start() {
    if (demoMode_) {
        header_.set(DemoData::header());
        consumption_.set(DemoData::consumption());
        return;
    }
    if (!hasBattery_) header_.set(HeaderViewModel::noBattery());
    // Without a per-process counter nothing can be split, whatever the battery.
    if (!canMeasureProcesses_) header_.set(HeaderViewModel::noEnergyCounter());
    observeVisibility();
    startListeningBatteryChanges();
    startListeningWindowChanges();
    refreshJournal();
    primeBiography();
}

ContentViewModel::~ContentViewModel() {
    stop_->store(true);
    if (closers_) closers_->closeAll();
    for (auto& t : listeners_) {
        if (!t.joinable()) continue;
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
    // The last reference may go on our own queue's thread, which cannot join
    // itself: the main thread lets the queue go instead.
    if (ownQueue_ && ownQueue_->isCurrent()) main_.post([queue = std::move(ownQueue_)] {});
    if (sideQueue_ && sideQueue_->isCurrent())
        main_.post([queue = std::shared_ptr<SerialQueue>(std::move(sideQueue_))] {});
}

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
    visibility_.onBecameVisible = [weak] {
        if (auto self = weak.lock()) self->popoverBecameVisible();
    };
    visibility_.onBecameHidden = [weak] {
        if (auto self = weak.lock()) self->popoverBecameHidden();
    };
}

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
        if (std::exchange(q.needsConsumptionRefresh, false)) self.refreshConsumptionFromQueue();
    });
    devices_->primeWirelessDevices();
}

void ContentViewModel::popoverBecameHidden() {
    devices_->rememberDevices(now_.get());
    bluetoothAudio_->stop();
    onQueue([](ContentViewModel& self) { self.q_->isPopoverVisible = false; });
}

// --- listeners -----------------------------------------------------------------

void ContentViewModel::startListeningBatteryChanges() {
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    auto stream = liveBatteryService_.stream();
    listenerClosers()->set(listeners_.size(), stream.closer());
    auto listen = [weak, stop = stop_, &queue = queue_, stream = std::move(stream)]() mutable {
        while (auto live = stream.next()) {
            if (stop->load()) return;
            queue.post([weak, live = std::move(*live)] {
                if (auto self = weak.lock()) self->handleBattery(live);
            });
        }
    };
    listeners_.push_back(ProgramThread::start(std::move(listen)));
}

template <class T>
void ContentViewModel::listen(std::function<StoreStream<T>()> subscribe,
                              std::function<void(ContentViewModel&, const T&)> forward, const char* what) {
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    listeners_.push_back(ProgramThread::start([weak, stop = stop_, &queue = queue_, &scheduler = scheduler_,
                                               closers = listenerClosers(), listener = listeners_.size(),
                                               subscribe = std::move(subscribe), forward = std::move(forward), what]() {
        double retry = firstRetrySeconds;
        while (!stop->load()) {
            auto stream = subscribe();
            if (!closers->set(listener, stream.closer())) return;
            // Blocks until a value comes, the observation fails or the model goes.
            while (auto value = stream.next()) {
                if (stop->load()) return;
                retry = firstRetrySeconds; // it works again
                queue.post([weak, forward, value = std::move(*value)] {
                    if (auto self = weak.lock()) forward(*self, value);
                });
            }
            if (stop->load()) return;
            const std::string error = stream.error().value_or("the observation ended");
            // A failed observation would leave the lists frozen: try again later.
            Backoff backoff(scheduler, retry);
            logger("ContentViewModel")->error("{} observation failed ({}); listening again in {:.0f} s", what, error,
                                              retry);
            if (!backoff.wait(*stop)) return;
            retry = std::min(retry * 2, lastRetrySeconds);
        }
    }));
}

void ContentViewModel::startListeningWindowChanges() {
    listen<std::string>(observations_.sessionSummaries,
                        [](ContentViewModel& self, const std::string&) { self.refreshJournal(); }, "session summary");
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
    return live && live->snapshot.isOnBattery.value_or(false);
}

std::optional<double> ContentViewModel::liveMachineWatts() const {
    const auto h = header_.get();
    if (const auto* b = h.asOnBattery(); b && b->sessionMinutes && *b->sessionMinutes >= 1) return b->dischargeWatts;
    return std::nullopt;
}

SavingsSummary ContentViewModel::savings() const { return savingsService_.summary().get(); }

} // namespace vantorel
