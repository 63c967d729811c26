#include "core/viewmodel/ContentViewModel.h"

#include "core/alerts/SavingsService.h"
#include "core/analytics/FunnelTracker.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/platform/LinkLauncher.h"
#include "core/sensors/BluetoothBatteryService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/sensors/WirelessDeviceMemory.h"
#include "core/support/SerialQueue.h"
#include "core/support/TextFold.h"
#include "core/viewmodel/AppHistoryModel.h"
#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/ConnectedDevicesModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/NightsModel.h"
#include "core/viewmodel/QuitFlowModel.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"
#include "core/viewmodel/RecommendationModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsOverview.h"
#include "core/viewmodel/SystemLinks.h"

namespace vantorel {

namespace {

// Where no launcher was given: every program counts as missing, so no link is offered.
class NoLauncher final : public LinkLauncher {
public:
    bool isInstalled(const std::string&) const override { return false; }
    bool launch(const std::string&, const std::vector<std::string>&) override { return false; }
};

} // namespace

void ContentViewModel::hostQuitAndDevices(Machine machine, Preferences& defaults) {
    // weak_from_this yields an empty pointer unless a shared_ptr owns the view model at this
    // point; then every closure below returns its fallback.
    std::weak_ptr<ContentViewModel> weak = weak_from_this();
    // Queue precedence is machine.queue, then ownQueue_, then a side queue made only when neither
    // exists. sideQueue_ keeps that queue alive for the references handed out below.
    if (!machine.queue && !ownQueue_) sideQueue_ = std::make_unique<SerialQueue>("vantorel.quit");
    SerialQueue& queue = machine.queue ? *machine.queue : ownQueue_ ? *ownQueue_ : *sideQueue_;

    // Kept as a member because SystemLinks receives a reference to the launcher, not ownership.
    if (!machine.launcher) noLauncher_ = std::make_unique<NoLauncher>();
    links_ = std::make_unique<SystemLinks>(machine.launcher ? *machine.launcher : *noLauncher_,
                                           std::move(machine.desktops));

    auto isRunning = std::move(machine.isRunning);
    // The fallback reports every app as not running.
    if (!isRunning) isRunning = [](const std::vector<std::string>&, const std::vector<std::int32_t>&) { return false; };
    measurement_ = std::make_unique<QuitReceiptMeasurement>(QuitReceiptMeasurement::Dependencies{
        .appDatabase = appDatabase_,
        .liveBattery = liveBatteryService_,
        .isRunning = std::move(isRunning),
        .scheduler = scheduler_,
        .queue = queue,
        .main = main_,
        .passiveReceipts = passiveReceipts_,
        .savings = &savingsService_,
        .noteReceipt = [&funnel = funnel_](std::int64_t promised, std::int64_t measured,
                                           ReceiptOutcome outcome) { funnel.noteReceipt(promised, measured, outcome); },
    });

    // Without both parts quit_ stays null. dismissQuitFlow and observeQuitFlow then work on the
    // measurement's receipt instead.
    if (machine.workspace && machine.termination) {
        quit_ = std::make_unique<QuitFlowModel>(QuitFlowModel::Dependencies{
            .consumption = [weak] {
                // Hands over the current consumption model, or an empty one after the view model
                // is gone.
                if (auto self = weak.lock()) return self->consumption_.get();
                return ConsumptionViewModel{};
            },
            .termination = *machine.termination,
            .workspace = *machine.workspace,
            .identify = std::move(machine.identify),
            .measurement = *measurement_,
            .clock = clock_,
            .queue = queue,
            .main = main_,
            .passiveReceipts = passiveReceipts_,
            .noteQuit = [&funnel = funnel_] { funnel.noteQuit(); },
            .activate = std::move(machine.activate),
        });
    }

    // The card and the history are asked for on the main thread, so the
    // session start is the copy handed over to it.
    recommendation_ = std::make_unique<RecommendationModel>(RecommendationModel::Dependencies{
        .liveBattery = liveBatteryService_,
        .chargingDevices = std::move(machine.chargingDevices),
        .factService = factService_,
        .policy = BuildPolicy{},
        .statistics = [weak] {
            auto self = weak.lock();
            if (!self) return RecommendationModel::StatisticsState{};
            // Reads journal_, navigation_ and batteryHealth_, so those must already exist whenever
            // the recommendation asks for statistics.
            const auto sessions = self->journal_->sessions().get();
            const auto period = self->navigation_->statsPeriod().get();
            return RecommendationModel::StatisticsState{
                .sessions = sessions,
                .totals = StatsOverview::periodTotals(sessions, self->journal_->sessionsSince().get(), period,
                                                      self->now_.get()),
                .periodTitle = TextFold::lowercased(period.title()),
                .biography = self->batteryHealth_->displayedBiography(),
                .packWh = self->batteryHealth_->packEnergyWh(),
            };
        },
        .sessionStart = [weak]() -> std::optional<Instant> {
            // sessionStartOnMain_ is the copy that handOverSessionStart posts through onMain.
            if (auto self = weak.lock()) return self->sessionStartOnMain_;
            return std::nullopt;
        },
        .now = [weak] {
            if (auto self = weak.lock()) return self->now_.get();
            return Instant{};
        },
        .isPopoverVisible = [&visibility = visibility_] { return visibility.isVisible(); },
        .noteCardShown = [&funnel = funnel_](CardKind card) { funnel.noteCardShown(card); },
        .sleepEpisodes = [weak]() -> std::optional<std::vector<SleepEpisode>> {
            auto self = weak.lock();
            // nullopt means the nights model has not loaded yet, which keeps it apart from an
            // empty list of episodes.
            if (!self || !self->nights_->sleepEpisodesLoaded()) return std::nullopt;
            return self->nights_->sleepEpisodes().get();
        },
        .sleepEpisodesRead =
            [weak](std::vector<SleepEpisode> stored) {
                // Stored episodes that the recommendation read are passed on to the nights model.
                if (auto self = weak.lock()) self->nights_->storedSleepEpisodesRead(std::move(stored));
            },
        .appDatabase = appDatabase_,
        .queue = queue,
        .main = main_,
        .ownBundleID = ownBundleID_,
    });

    // Kept as members because ConnectedDevicesModel receives references to the memory and the
    // Bluetooth service.
    deviceMemory_ = std::make_unique<WirelessDeviceMemory>(defaults);
    bluetoothAudio_ = std::make_unique<BluetoothBatteryService>();
    auto readDevices = std::move(machine.readDevices);
    // Without a reader, the device list is always empty.
    if (!readDevices) readDevices = [] { return std::vector<WirelessDevice>{}; };
    devices_ = std::make_unique<ConnectedDevicesModel>(ConnectedDevicesModel::Dependencies{
        .readDevices = std::move(readDevices),
        .memory = *deviceMemory_,
        .bluetooth = *bluetoothAudio_,
        .settings = settings_,
        .bluetoothAuthorization = [] { return BluetoothBatteryService::authorization(); },
        .links = *links_,
        .queue = queue,
        .main = main_,
    });

    appHistory_ = std::make_unique<AppHistoryModel>(AppHistoryModel::Dependencies{
        .appDatabase = appDatabase_,
        .aggregation = energyAggregationService_,
        .floorBounds = [weak]() -> std::optional<AppHistoryModel::FloorBounds> {
            // Floor bounds come from the consumption builder; after the view model is gone there
            // are none.
            if (auto self = weak.lock()) return self->consumptionBuilder_->floorBounds();
            return std::nullopt;
        },
        .sessionStart = [weak]() -> std::optional<Instant> {
            if (auto self = weak.lock()) return self->sessionStartOnMain_;
            return std::nullopt;
        },
        .clock = clock_,
        .queue = queue,
        .main = main_,
    });
}

// --- quitting --------------------------------------------------------------------

Observable<std::optional<QuitReceipt>>& ContentViewModel::quitReceipt() { return measurement_->quitReceipt(); }

void ContentViewModel::quitGroup(const std::string& id, bool force) {
    // Quit requests do nothing when no quit flow was built.
    if (quit_) quit_->quitGroup(id, force);
}

void ContentViewModel::quitGroupNamed(const std::string& name, bool force) {
    if (quit_) quit_->quitGroupNamed(name, force);
}

void ContentViewModel::quitLiveRow(const ACPowerBreakdown::Row& row, bool force) {
    if (quit_) quit_->quitLiveRow(row, force);
}

void ContentViewModel::quitNotified(const QuitTarget& target, std::function<void()> present) {
    if (quit_) quit_->quitNotified(target, std::move(present));
}

void ContentViewModel::confirmSignalQuit() {
    if (quit_) quit_->confirmSignalQuit();
}

void ContentViewModel::cancelSignalQuit() {
    if (quit_) quit_->cancelSignalQuit();
}

void ContentViewModel::dismissQuitFlow() {
    // Without a quit flow, dismissing clears the measurement's receipt directly.
    if (quit_) quit_->dismissQuitFlow();
    else measurement_->quitReceipt().set(std::nullopt);
}

bool ContentViewModel::canRevealApps() const { return quit_ && quit_->canReveal(); }

InterruptionNotices::QuitActions ContentViewModel::quitActions() {
    InterruptionNotices::QuitActions actions;
    actions.dismissQuitFlow = [this] { dismissQuitFlow(); };
    // revealApp is set only if revealing is possible when the actions are built. The other actions
    // are always set and capture this raw, so they must not run after the view model is destroyed.
    if (canRevealApps()) actions.revealApp = [this](const std::string& name) { revealApp(name); };
    actions.forceQuit = [this](const std::string& name) { quitGroupNamed(name, true); };
    actions.confirmSignalQuit = [this] { confirmSignalQuit(); };
    actions.cancelSignalQuit = [this] { cancelSignalQuit(); };
    return actions;
}

Subscription ContentViewModel::observeQuitFlow(std::function<void()> callback) {
    if (quit_) return quit_->observe(std::move(callback));
    // Without a quit flow, observers fire on each receipt change and ignore the value.
    return measurement_->quitReceipt().subscribe([callback = std::move(callback)](const auto&) { callback(); });
}

void ContentViewModel::revealApp(const std::string& name) {
    if (quit_) quit_->revealApp(name);
}

std::optional<QuitFlow> ContentViewModel::quitFlow() const {
    if (quit_) return quit_->quitFlow();
    return std::nullopt;
}

std::optional<QuitReceipt> ContentViewModel::freshReceipt() const {
    if (quit_) return quit_->freshReceipt();
    return std::nullopt;
}

void ContentViewModel::quitReceipt(const std::string& appNamed,
                                   std::function<void(std::optional<QuitReceipt>)> completion) {
    // The completion goes to the measurement unchanged, with an empty optional when it produces no
    // receipt.
    measurement_->receipt(appNamed, std::move(completion));
}

// --- recommendation ----------------------------------------------------------------

Recommendation ContentViewModel::recommendation(const ConsumptionViewModel& consumption) {
    // Dereferences recommendation_ without a check: valid only after hostQuitAndDevices.
    return recommendation_->recommendation(consumption);
}

// --- devices and links -------------------------------------------------------------

std::vector<WirelessDevice> ContentViewModel::wirelessDevices() { return devices_->wirelessDevices(now_.get()); }
// These forward to devices_, which exists only after hostQuitAndDevices.
bool ContentViewModel::headphonesOptedIn() const { return devices_->headphonesOptedIn(); }
void ContentViewModel::enableHeadphones() { devices_->enableHeadphones(); }
bool ContentViewModel::bluetoothDenied() const { return devices_->bluetoothDenied(); }
bool ContentViewModel::canOpenBatterySettings() const { return devices_->canOpenBatterySettings(); }
void ContentViewModel::openBatterySettings() { devices_->openBatterySettings(); }
bool ContentViewModel::canOpenBluetoothPrivacySettings() const { return devices_->canOpenBluetoothPrivacySettings(); }
void ContentViewModel::openBluetoothPrivacySettings() { devices_->openBluetoothPrivacySettings(); }
bool ContentViewModel::canShare() const { return devices_->canShare(); }
void ContentViewModel::share() { devices_->share(); }

// --- application history -----------------------------------------------------------

double ContentViewModel::appHistoryInterval() const { return appHistory_->appHistoryInterval(); }

void ContentViewModel::buildAppHistory(const std::string& groupKey, double interval,
                                       std::function<void(AppHistory)> completion) {
    // Forwards to appHistory_, which hostQuitAndDevices always creates.
    appHistory_->buildAppHistory(groupKey, interval, std::move(completion));
}

} // namespace vantorel
