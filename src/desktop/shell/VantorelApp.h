#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/sensors/ManagedPowerProvider.h"
#include "core/support/Observable.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"

namespace vantorel {

class AlertService;
class AnalyticsClient;
class AnalyticsConsent;
class AnalyticsGate;
class AnnouncementService;
class AppDatabase;
class AppSettings;
class AppTerminationService;
class BatteryProvider;
class ContentViewModel;
class DbusNotificationCenter;
class EnergyAggregationService;
class EnergyProjectionService;
class FloorRegressionStore;
class FunnelNotificationNotes;
class FunnelTracker;
class HousekeepingService;
class LinuxApplicationScopes;
class LinuxCgroupCoalitions;
class LinuxDrmGPUUsage;
class LinuxProcessProbe;
class LinuxProcessTable;
class LinuxRaplEnergyReport;
class LinuxWorkspace;
class LiveBatteryService;
class LiveSampleService;
class LogindSleepWakeNotifier;
class MorningNightReporter;
class NotificationActionHandler;
class NotificationCenter;
class PassiveReceiptService;
class PipelineService;
class PipelineStore;
class NotificationRouter;
class PopoverVisibilityService;
class PowerSourceService;
class PulseReporter;
class Executor;
class QtMainExecutor;
class SamplingPolicy;
class SavingsService;
class SharedNotificationPolicy;
class SerialQueue;
class SerialQueueExecutor;
class SleepBoundaryRecorder;
class SpawnLinkLauncher;
class SysfsDisplaySource;
class SysfsPowerSupply;
class UsageCounters;
class SystemUsageProvider;
class Scheduler;
class ThreadScheduler;
class UPowerPowerSourceNotifier;
class UpdateService;
class UeventPowerSupplyNotifier;
class X11WindowActivator;
struct RunningApplication;

// The program: builds every long-lived service once, in a fixed order, hands
// each its collaborators and starts the background ones. Built on the main
// thread inside the Qt application; it never waits for the disk or the bus
// beyond opening the store.
class VantorelApp {
public:
    // Where the machine and the user's files are read from (tests point them
    // at scripted trees).
    struct Environment {
        std::filesystem::path sysRoot = "/sys";
        std::filesystem::path procRoot = "/proc";
        std::filesystem::path cgroupRoot = "/sys/fs/cgroup";
        std::filesystem::path storeFile;    // empty: the user's store file
        bool demo = false;                  // the launch argument
        bool buses = true;                  // the system and session buses; off for tests without them
        // The bus the notifications go over; none: the session bus (when buses are on).
        std::optional<QDBusConnection> notificationBus{};
        // Told of each step of the start-up, numbered from 1, as it is taken.
        std::function<void(int step, std::string_view name)> onStep{};
    };

    // `scheduler` also times the preferences' grouped writes, so it is the
    // caller's and outlives both.
    VantorelApp(QObject* context, Preferences& defaults, Scheduler& scheduler, Environment environment);
    ~VantorelApp();
    VantorelApp(const VantorelApp&) = delete;
    VantorelApp& operator=(const VantorelApp&) = delete;

    bool hasBattery() const { return hasBattery_; }
    bool canMeasureProcesses() const { return canMeasureProcesses_; }
    bool isDemo() const { return demo_; }
    NotificationCenter& notificationCenter();
    const ManagedPowerProvider::Resolution& socCounters() const { return *socCounters_; }
    AppDatabase& appDatabase() { return *appDatabase_; }
    PipelineService& pipeline() { return *predictionPipelineService_; }
    LiveBatteryService& liveBatteryService() { return *liveBatteryService_; }
    PopoverVisibilityService& popoverVisibility() { return *popoverVisibility_; }
    NotificationRouter& notificationRouter() { return *notificationRouter_; }
    AppSettings& settings() { return *settings_; }
    AnnouncementService& announcementService() { return *announcementService_; }
    ContentViewModel& contentViewModel() { return *contentViewModel_; }
    NotificationActionHandler& notificationActions() { return *notificationActions_; }
    LiveSampleService& liveSampleService() { return *liveSampleService_; }
    AlertService& alertService() { return *alertService_; }
    FunnelTracker& funnel() { return *funnel_; }
    AnalyticsConsent& analyticsConsent() { return *analyticsConsent_; }
    // None while software updates are not configured.
    UpdateService* updateService() const { return updateService_.get(); }
    // Work posted here runs on the Qt main thread while the application lives.
    Executor& mainExecutor();
    // The session bus the desktop side uses (tray item, portal); a
    // disconnected one when the buses are off.
    QDBusConnection sessionBus() const;

    // What the session's applications are called where the program names
    // them (their receipts, their exits): the title their group carries.
    using ApplicationNames = std::function<std::optional<std::string>(const RunningApplication&)>;
    static ApplicationNames applicationNames();

    // The soft limit of open files raised to the hard one (at most 65,536),
    // so the sampler can keep one /proc file open per process.
    static void raiseOpenFileLimit();

private:
    void step(int number, std::string_view name) const;
    void warmWindowCache();
    std::unique_ptr<LinuxApplicationScopes> makeScopes() const;
    std::unique_ptr<EnergyAggregationService> makeAggregation(LinuxApplicationScopes& scopes,
                                                              LinuxProcessProbe& probe) const;
    void makeContentViewModel();

    Environment environment_;
    std::vector<std::uint32_t> userUIDs_;
    uid_t desktopUID_ = 0;
    std::filesystem::path storeFile_;
    Preferences& defaults_;
    bool demo_ = false;

    // Threads and timers the services run on. Main-thread work is posted to
    // an object of ours, so whatever is still queued when the program is torn
    // down is dropped with it.
    std::unique_ptr<QObject> mainContext_;
    std::unique_ptr<QtMainExecutor> main_;
    std::unique_ptr<ThreadScheduler> loop_;
    TimerHandle workspaceRefresh_;
    Scheduler& scheduler_;

    // The machine.
    std::unique_ptr<SysfsPowerSupply> powerSupply_;
    std::unique_ptr<LinuxProcessTable> processTable_;
    std::unique_ptr<LinuxApplicationScopes> scopes_;
    std::unique_ptr<LinuxProcessProbe> probe_;
    std::unique_ptr<LinuxCgroupCoalitions> coalitions_;
    std::unique_ptr<LinuxDrmGPUUsage> gpu_;
    std::shared_ptr<LinuxRaplEnergyReport> rapl_;
    std::unique_ptr<SysfsDisplaySource> display_;
    std::unique_ptr<LogindSleepWakeNotifier> sleepWake_;
    std::unique_ptr<UeventPowerSupplyNotifier> uevents_;
    std::unique_ptr<UPowerPowerSourceNotifier> powerSourceNotifier_;
    std::unique_ptr<DbusNotificationCenter> notificationCenter_;
    // Each thread that asks about applications has its own scopes reader.
    std::unique_ptr<LinuxApplicationScopes> alertScopes_;
    std::unique_ptr<LinuxApplicationScopes> workspaceScopes_;
    std::unique_ptr<LinuxApplicationScopes> receiptScopes_;
    std::unique_ptr<LinuxWorkspace> workspace_;
    std::unique_ptr<X11WindowActivator> windowActivator_; // only on X11
    std::optional<std::string> ownBundleID_;
    std::unique_ptr<SerialQueue> alertQueue_;
    std::unique_ptr<SerialQueueExecutor> alerts_;
    std::unique_ptr<SerialQueue> nightQueue_;
    std::unique_ptr<SerialQueueExecutor> nightReads_;

    // The services, in the order they are built.
    std::unique_ptr<PopoverVisibilityService> popoverVisibility_;
    std::unique_ptr<NotificationRouter> notificationRouter_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<AnalyticsClient> analyticsClient_; // only with a configured endpoint
    std::unique_ptr<AnalyticsGate> analyticsGate_;
    std::unique_ptr<UsageCounters> usageCounters_;
    std::unique_ptr<FunnelTracker> funnel_;
    std::unique_ptr<FunnelNotificationNotes> notificationNotes_;
    std::unique_ptr<AnalyticsConsent> analyticsConsent_;
    std::shared_ptr<UpdateService> updateService_; // none: updates are not configured
    std::shared_ptr<AppDatabase> appDatabase_;
    std::unique_ptr<HousekeepingService> housekeepingService_;
    std::unique_ptr<PipelineStore> pipelineStore_;
    std::unique_ptr<AnnouncementService> announcementService_;
    std::unique_ptr<LiveSampleService> liveSampleService_;
    std::unique_ptr<FloorRegressionStore> floorRegressionStore_;
    std::unique_ptr<LiveBatteryService> liveBatteryService_;
    std::unique_ptr<PowerSourceService> powerSourceService_;
    std::unique_ptr<SavingsService> savingsService_;
    std::unique_ptr<PulseReporter> pulseReporter_;
    std::unique_ptr<SharedNotificationPolicy> notificationPolicy_;
    std::unique_ptr<EnergyAggregationService> alertAggregation_;
    std::shared_ptr<AlertService> alertService_;
    std::unique_ptr<BatteryProvider> batteryProvider_;
    bool hasBattery_ = false;
    std::optional<ManagedPowerProvider::Resolution> socCounters_;
    std::unique_ptr<SystemUsageProvider> usageProvider_;
    std::unique_ptr<EnergyProjectionService> projectionService_;
    std::unique_ptr<SamplingPolicy> samplingPolicy_;
    std::unique_ptr<EnergyAggregationService> pipelineAggregation_;
    std::shared_ptr<PipelineService> predictionPipelineService_;
    std::unique_ptr<AppTerminationService> termination_;
    std::unique_ptr<PassiveReceiptService> passiveReceiptService_;
    bool canMeasureProcesses_ = false;
    // The content model reads the machine on its own queue, with readers of
    // its own.
    std::unique_ptr<SerialQueue> modelQueue_;
    std::unique_ptr<SerialQueueExecutor> modelQueueExecutor_;
    std::unique_ptr<LinuxApplicationScopes> modelScopes_;
    std::unique_ptr<LinuxProcessProbe> modelProbe_;
    std::unique_ptr<SysfsDisplaySource> modelDisplay_;
    std::unique_ptr<SysfsPowerSupply> modelPowerSupply_;
    std::unique_ptr<EnergyAggregationService> modelAggregation_;
    std::unique_ptr<SpawnLinkLauncher> linkLauncher_;
    std::shared_ptr<ContentViewModel> contentViewModel_;
    std::shared_ptr<MorningNightReporter> morningNightReporter_;
    std::unique_ptr<SleepBoundaryRecorder> sleepBoundaryRecorder_;
    std::unique_ptr<NotificationActionHandler> notificationActions_;

    std::optional<Subscription> flushBeforeSleep_;
    std::thread cacheWarmer_;
};

} // namespace vantorel
