#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/alerts/QuitTarget.h"
#include "core/alerts/Recommendation.h"
#include "core/analysis/PopoverFactService.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/AppHistory.h"
#include "core/domain/QuitReceipt.h"
#include "core/domain/ChargingState.h"
#include "core/domain/ChargingViewModel.h"
#include "core/domain/DeficitGate.h"
#include "core/domain/EnergyMode.h"
#include "core/domain/SavingsSummary.h"
#include "core/domain/SessionBoundary.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepEpisode.h"
#include "core/platform/ProcessIdentity.h"
#include "core/platform/WorkspaceApplication.h"
#include "core/sensors/ConnectedDevice.h"
#include "core/sensors/WirelessDevice.h"
#include "core/analysis/SessionGap.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/LiveBattery.h"
#include "core/settings/MethodologyTopic.h"
#include "core/settings/SettingsTab.h"
#include "core/store/StoreStream.h"
#include "core/store/WindowList.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "core/alerts/HiddenAppsStore.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/HistoryPeriod.h"
#include "core/viewmodel/InterruptionNotices.h"
#include "core/viewmodel/QuitFlow.h"

namespace vantorel {

class AppDatabase;
class AppHistoryModel;
class AppSettings;
class AppTerminationService;
class BluetoothBatteryService;
class ConnectedDevicesModel;
class BatteryHealthModel;
class EnergyAggregationServiceProtocol;
class FunnelTracker;
class JournalModel;
class LinkLauncher;
class LiveBatteryService;
class NightsModel;
class PassiveReceiptService;
class PopoverVisibilityService;
class QuitFlowModel;
class QuitReceiptMeasurement;
class RecommendationModel;
class SavingsService;
class SerialQueue;
class SerialQueueExecutor;
class StatsModel;
class StatsNavigation;
class SystemLinks;
class WirelessDeviceMemory;
class Workspace;

// The one observable model behind the popover, the statistics window and the
// settings window. It listens to the live battery and to the store's change
// observations, does every read and rebuild on its own serial queue and
// publishes on the main thread. Published members are read and observed on
// the main thread only. Made by create(); closures it hands out hold it weakly.
class ContentViewModel : public std::enable_shared_from_this<ContentViewModel> {
public:
    // The store observations the model follows; by default the database's.
    struct Observations {
        std::function<StoreStream<std::int64_t>()> completedWindows;
        std::function<StoreStream<std::string>()> sessionSummaries;
    };

    // What quitting, the device section and the system links reach of the
    // machine. A part left out is not offered: without a workspace and a
    // termination service nothing can be quit, without a launcher no link
    // is shown.
    struct Machine {
        Workspace* workspace = nullptr;
        AppTerminationService* termination = nullptr; // used on the hosted models' queue
        // A live process's identity (pid and start time); called on that queue.
        std::function<std::optional<ProcessIdentity>(std::int32_t pid)> identify{};
        // Brings an application's windows forward (called on that queue); none
        // where the desktop has no such call.
        std::function<void(const WorkspaceApplication&)> activate{};
        // Whether a quit application still runs; called on that queue. None: taken as gone.
        std::function<bool(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids)>
            isRunning{};
        // Devices charging from the machine's ports, largest allocation first.
        std::function<std::vector<ConnectedDevice>()> chargingDevices{};
        // The accessories' batteries (blocking, run on that queue).
        std::function<std::vector<WirelessDevice>()> readDevices{};
        LinkLauncher* launcher = nullptr;
        std::vector<std::string> desktops{}; // XDG_CURRENT_DESKTOP's names, in order
        // The serial queue the hosted models read the store and the machine
        // on; none: the model's own queue, or one of their own when the
        // model's work runs on a given executor.
        SerialQueue* queue = nullptr;
    };

    // What the model needs besides its collaborators.
    struct Environment {
        const Clock& clock;
        Executor& main;
        Scheduler& scheduler;    // times the re-subscription of a failed observation
        Preferences& defaults;   // the fact service's store
        bool demoMode = false;
        // This application's own bundle identifier, kept out of the promises.
        std::optional<std::string> ownBundleID{};
        Executor* queue = nullptr; // none: the model runs its own serial queue
        std::optional<Observations> observations{};
        // The battery controller's long-term record; none: an empty one.
        std::function<BatteryBiography()> readBiography{};
        // The system's sleep log (blocking, run on the queue); none: empty.
        std::function<std::vector<SleepEpisode>()> readSleepEpisodes{};
        // The store's file, whose size is shown beside the erase action.
        std::filesystem::path storeFile{};
        Machine machine{};
    };

    // The running battery session as the header shows it.
    struct SessionProgress {
        std::optional<double> minutes;
        std::optional<double> usedPercent;
        bool operator==(const SessionProgress&) const = default;
    };

    // Main thread. Builds the model and, unless in demonstration mode, starts
    // its visibility handlers and listeners.
    static std::shared_ptr<ContentViewModel> create(AppDatabase& appDatabase,
                                                    const EnergyAggregationServiceProtocol& energyAggregationService,
                                                    LiveBatteryService& liveBatteryService, FunnelTracker& funnel,
                                                    SavingsService& savingsService,
                                                    PopoverVisibilityService& visibility, AppSettings& settings,
                                                    std::unique_ptr<ConsumptionModelBuilder> consumptionBuilder,
                                                    bool hasBattery, bool canMeasureProcesses,
                                                    PassiveReceiptService* passiveReceipts, Environment environment);
    ~ContentViewModel();
    ContentViewModel(const ContentViewModel&) = delete;
    ContentViewModel& operator=(const ContentViewModel&) = delete;

    // --- published (main thread): views subscribe; only the model sets them ---
    Observable<HeaderViewModel>& header() { return header_; }
    Observable<ChargingViewModel>& charging() { return charging_; }
    Observable<bool>& isDeficitConfirmed() { return isDeficitConfirmed_; }
    Observable<bool>& isMeterFresh() { return isMeterFresh_; }
    Observable<EnergyMode>& energyMode() { return energyMode_; }
    Observable<Instant>& now() { return now_; }
    Observable<ConsumptionViewModel>& consumption() { return consumption_; }
    Observable<SettingsTab>& settingsTab() { return settingsTab_; }
    Observable<std::optional<MethodologyTopic>>& methodologyTopic() { return methodologyTopic_; }

    // --- the statistics window's models, owned here ---------------------------
    StatsModel& stats() { return *stats_; }
    StatsNavigation& navigation() { return *navigation_; }
    JournalModel& journal() { return *journal_; }
    NightsModel& nights() { return *nights_; }
    BatteryHealthModel& batteryHealth() { return *batteryHealth_; }

    // Set by the statistics window. Opening it reads the biography again,
    // records the month's health sample, counts the opening, publishes a kept
    // sample and rebuilds the statistics and the consumption; while it stays
    // open every completed window rebuilds the statistics.
    bool isStatsWindowOpen() const;
    void setStatsWindowOpen(bool open);
    [[nodiscard]] Subscription observeIsStatsWindowOpen(std::function<void(const bool&)> cb);

    // Main thread: the statistics, the journal and the window's navigation.
    void refreshStats();
    void eraseMeasurements();
    void requestNight(const SessionGap& gap);
    void resetStatsNavigation();
    // Against the model's `now` and the live battery.
    std::optional<std::string> runningSessionID() const;
    std::optional<SessionSummary> previousSession() const;
    std::optional<SessionSummary> lastSessionReceipt() const;
    void openSessionFromJournal(const SessionSummary& summary);

    // The period the popover's list covers; a change rebuilds the list.
    HistoryPeriod selectedHistoryPeriod() const { return selectedHistoryPeriod_.get(); }
    void selectHistoryPeriod(HistoryPeriod period);
    [[nodiscard]] Subscription observeSelectedHistoryPeriod(std::function<void(const HistoryPeriod&)> cb) {
        return selectedHistoryPeriod_.subscribe(std::move(cb));
    }
    // The periods the store holds windows for.
    Observable<std::set<HistoryPeriod>>& availableHistoryPeriods() { return availableHistoryPeriods_; }
    // Hides or shows a group again, then rebuilds the list.
    void setGroupHidden(const std::string& groupID, bool hidden);
    // The number of the newest consumption refresh.
    std::int64_t consumptionGeneration() const { return consumptionGeneration_; }

    // thirtyMinutes once any window is stored, the longer ones once the
    // oldest window is that old; none without a window.
    static std::set<HistoryPeriod> availableHistoryPeriods(std::optional<Instant> oldestTimestamp, Instant now);
    static HistoryPeriod resolvedHistoryPeriod(HistoryPeriod selected, const std::set<HistoryPeriod>& available);
    static std::vector<EnergyWindow> windowsForSelectedHistoryPeriod(const std::vector<EnergyWindow>& windows,
                                                                     HistoryPeriod period, Instant now);

    // The number of power-source changes seen, and when the machine last
    // switched to battery.
    std::int64_t powerEpoch() const { return powerEpoch_; }
    std::optional<Instant> lastUnplugAt() const { return lastUnplugAt_; }
    // The start of the current battery session, as the queue last handed it over.
    std::optional<Instant> sessionStart() const { return sessionStartOnMain_; }

    // The charging values and the observed deficit and meter flags together.
    ChargingState chargingState() const;
    // The newest live sample's battery flag; false without one.
    bool isRunningOnBattery() const;
    // The draw on battery once the session has run a minute.
    std::optional<double> liveMachineWatts() const;
    SavingsSummary savings() const;

    PopoverFactService& factService() { return factService_; }
    // The user's settings, for the popover's open groups.
    AppSettings& settings() { return settings_; }
    // This program's own bundle identifier, kept out of the promises.
    ConsumptionViewModel::OwnBundleID ownBundleID() const {
        return ownBundleID_ ? ConsumptionViewModel::OwnBundleID(*ownBundleID_) : std::nullopt;
    }

    // --- quitting, recommendation, devices, application history (main thread) ---
    QuitFlowModel* quitModel() { return quit_.get(); } // none without a workspace
    QuitReceiptMeasurement& receiptMeasurement() { return *measurement_; }
    RecommendationModel& recommendations() { return *recommendation_; }
    ConnectedDevicesModel& devices() { return *devices_; }
    SystemLinks& systemLinks() { return *links_; }
    AppHistoryModel& appHistory() { return *appHistory_; }

    // The receipt of the last quit; absent until one is made or once dismissed.
    Observable<std::optional<QuitReceipt>>& quitReceipt();
    void quitGroup(const std::string& id, bool force);
    // The quit screen's force quit.
    void quitGroupNamed(const std::string& name, bool force);
    void quitLiveRow(const ACPowerBreakdown::Row& row, bool force);
    // The notification's Quit, on the application it named; `present` is
    // called when the outcome needs the user's eye (QuitFlowModel).
    void quitNotified(const QuitTarget& target, std::function<void()> present);
    void confirmSignalQuit();
    void cancelSignalQuit();
    void dismissQuitFlow();
    void revealApp(const std::string& name);
    // Whether "Show it" can bring an application forward on this desktop.
    bool canRevealApps() const;
    std::optional<QuitFlow> quitFlow() const;
    // Told on the main thread whenever quitFlow() may have changed.
    [[nodiscard]] Subscription observeQuitFlow(std::function<void()> callback);
    // What the quit screens' buttons do, wherever a quit screen shows: back
    // to the list, "Show it" (only where it can work), force quit, confirm, cancel.
    InterruptionNotices::QuitActions quitActions();
    std::optional<QuitReceipt> freshReceipt() const;
    // The newest measured quit of the application, for its page.
    void quitReceipt(const std::string& appNamed, std::function<void(std::optional<QuitReceipt>)> completion);

    // The card under the popover's list, for the list on show.
    Recommendation recommendation(const ConsumptionViewModel& consumption);

    std::vector<WirelessDevice> wirelessDevices();
    bool headphonesOptedIn() const;
    void enableHeadphones();
    bool bluetoothDenied() const;
    bool canOpenBatterySettings() const;
    void openBatterySettings();
    bool canOpenBluetoothPrivacySettings() const;
    void openBluetoothPrivacySettings();
    bool canShare() const;
    void share();

    double appHistoryInterval() const;
    void buildAppHistory(const std::string& groupKey, double interval, std::function<void(AppHistory)> completion);

    // "—" for none, the catalog's less-than-a-minute text below 1.
    static std::string durationText(std::optional<double> minutes);
    // The period's machine watts when there are any, else the measured draw.
    static BatteryVerdict verdictWatts(double horizon, std::optional<double> measured);

private:
    // State that only closures running on the queue read and write.
    struct Queued {
        bool isPopoverVisible = false;
        bool isStatsWindowOpen = false;
        std::optional<LiveBattery> pendingBattery{};
        bool needsConsumptionRefresh = false;
        DeficitGate deficitGate{};
        SessionProgress lastSessionSummary{};
        // The last energy mode handed to the main thread, and the machine
        // watts of the last published consumption, handed back from it.
        EnergyMode energyMode = EnergyMode::automatic;
        double machineWatts = 0;
        // The battery session.
        std::optional<Instant> sessionStart{};
        std::optional<double> sessionStartPercent{};
        double sessionMeasuredSeconds = 0;
        double sessionSpentMAh = 0;
        std::optional<double> lastPackMAh{};
        std::optional<double> lastOnBatteryCharge{};
        std::optional<Instant> lastOnBatteryTimestamp{};
        std::optional<SessionBoundary::Observation> lastObservation{};
        bool isOnBattery = false;
        std::optional<Instant> onACSince{};
        std::optional<Instant> handedOverSessionStart{};
    };

    ContentViewModel(AppDatabase& appDatabase, const EnergyAggregationServiceProtocol& energyAggregationService,
                     LiveBatteryService& liveBatteryService, FunnelTracker& funnel, SavingsService& savingsService,
                     PopoverVisibilityService& visibility, AppSettings& settings,
                     std::unique_ptr<ConsumptionModelBuilder> consumptionBuilder, bool hasBattery,
                     bool canMeasureProcesses, PassiveReceiptService* passiveReceipts, Environment environment);
    // Builds the statistics models around the model; their hooks hold it weakly.
    void hostStatistics(std::function<BatteryBiography()> readBiography,
                        std::function<std::vector<SleepEpisode>()> readSleepEpisodes, std::filesystem::path storeFile);
    // Builds the quit, receipt, recommendation, device and history models.
    void hostQuitAndDevices(Machine machine, Preferences& defaults);
    void start();

    // Runs `task` with the model on the queue or the main thread; nothing
    // when the model is gone by then.
    void onQueue(std::function<void(ContentViewModel&)> task);
    void onMain(std::function<void(ContentViewModel&)> task);

    // --- core -----------------------------------------------------------------
    void observeVisibility();
    void popoverBecameVisible();
    void popoverBecameHidden();
    void startListeningBatteryChanges();
    void startListeningWindowChanges();
    template <class T>
    void listen(std::function<StoreStream<T>()> subscribe, std::function<void(ContentViewModel&, const T&)> forward,
                const char* what);
    void handleBattery(const LiveBattery& battery); // queue
    void refreshJournal();                          // any thread
    void primeBiography();

    // --- consumption ------------------------------------------------------------
    // From the queue: parked while nothing is visible, else on to the main thread.
    void refreshConsumptionFromQueue();
    // Main thread.
    void refreshConsumption();
    void configureConsumption(const WindowList& windows, std::optional<Instant> oldestTimestamp,
                              HistoryPeriod selectedPeriod);
    void publishConsumption(ConsumptionViewModel model, std::int64_t generation, bool clearWhenEmpty);

    // --- live battery presentation (queue) ------------------------------------
    void publishPresentation(const LiveBattery& battery);
    static ChargingViewModel makeChargingModel(const BatterySnapshot& snapshot);
    static HeaderViewModel onAcViewModel(const BatterySnapshot& snapshot);
    void applyHeader(HeaderViewModel header); // main

    // --- battery session tracking (queue) -------------------------------------
    void trackSession(const LiveBattery& battery);
    SessionProgress sessionProgress(const BatterySnapshot& snapshot, std::optional<PowerSource> source);
    void restoreSession(const SessionBoundary::Observation& observation, const BatterySnapshot& snapshot);
    void resetSession();
    std::optional<double> spentPercent(std::optional<double> fullMAh) const;
    void handOverSessionStart();

    // --- collaborators --------------------------------------------------------
    AppDatabase& appDatabase_;
    const EnergyAggregationServiceProtocol& energyAggregationService_;
    LiveBatteryService& liveBatteryService_;
    FunnelTracker& funnel_;
    SavingsService& savingsService_;
    PopoverVisibilityService& visibility_;
    AppSettings& settings_;
    const bool hasBattery_;
    const bool canMeasureProcesses_;
    const Clock& clock_;
    Executor& main_;
    Scheduler& scheduler_;
    const bool demoMode_;
    Observations observations_;
    std::shared_ptr<SerialQueue> ownQueue_;
    std::unique_ptr<SerialQueueExecutor> ownQueueExecutor_;
    Executor& queue_;
    PopoverFactService factService_;
    std::unique_ptr<ConsumptionModelBuilder> consumptionBuilder_; // used on the queue only
    PassiveReceiptService* passiveReceipts_;
    HiddenAppsStore hiddenApps_;
    std::optional<std::string> ownBundleID_;

    // --- main thread ----------------------------------------------------------
    Observable<HeaderViewModel> header_{HeaderViewModel::undefined()};
    Observable<ChargingViewModel> charging_{};
    Observable<bool> isDeficitConfirmed_{false};
    Observable<bool> isMeterFresh_{true};
    Observable<EnergyMode> energyMode_{EnergyMode::automatic};
    Observable<Instant> now_{};
    Observable<ConsumptionViewModel> consumption_{};
    Observable<SettingsTab> settingsTab_{SettingsTab::general};
    Observable<std::optional<MethodologyTopic>> methodologyTopic_{};
    Observable<HistoryPeriod> selectedHistoryPeriod_{HistoryPeriod::thirtyMinutes};
    Observable<std::set<HistoryPeriod>> availableHistoryPeriods_{{HistoryPeriod::thirtyMinutes}};
    std::int64_t consumptionGeneration_ = 0;
    std::int64_t listEpoch_ = -1; // the power epoch at which the shown list was filled
    std::int64_t powerEpoch_ = 0;
    std::optional<Instant> lastUnplugAt_{};
    std::optional<Instant> sessionStartOnMain_{};

    // --- the queue's --------------------------------------------------------
    std::unique_ptr<Queued> q_;

    // --- the statistics window's models ---------------------------------------
    std::unique_ptr<StatsModel> stats_;
    std::unique_ptr<StatsNavigation> navigation_;
    std::unique_ptr<JournalModel> journal_;
    std::unique_ptr<NightsModel> nights_;
    std::unique_ptr<BatteryHealthModel> batteryHealth_;

    // --- quitting, recommendation, devices, history ---------------------------
    // Declared before the models that post to it, so it drains after they are gone.
    std::unique_ptr<SerialQueue> sideQueue_;
    std::unique_ptr<LinkLauncher> noLauncher_;
    std::unique_ptr<WirelessDeviceMemory> deviceMemory_;
    std::unique_ptr<BluetoothBatteryService> bluetoothAudio_;
    std::unique_ptr<SystemLinks> links_;
    std::unique_ptr<QuitReceiptMeasurement> measurement_;
    std::unique_ptr<QuitFlowModel> quit_;
    std::unique_ptr<RecommendationModel> recommendation_;
    std::unique_ptr<ConnectedDevicesModel> devices_;
    std::unique_ptr<AppHistoryModel> appHistory_;

    // --- listeners ----------------------------------------------------------
    // The streams the model takes in on its queue, stopped when it goes.
    struct Listeners;
    std::shared_ptr<Listeners> listeners_;
};

} // namespace vantorel
