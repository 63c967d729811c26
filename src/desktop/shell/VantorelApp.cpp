#include "desktop/shell/VantorelApp.h"

#include "core/settings/UpdateService.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QGuiApplication>

#include <cstdlib>
#include <future>

#include "core/alerts/AlertService.h"
#include "core/analytics/AnalyticsClient.h"
#include "core/analytics/AnalyticsClientService.h"
#include "core/analytics/AnalyticsConfiguration.h"
#include "core/analytics/AnalyticsConsent.h"
#include "core/analytics/AnalyticsGate.h"
#include "core/analytics/CountersMissingReason.h"
#include "core/analytics/CrashReporter.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NoBatteryReason.h"
#include "core/analytics/NotifyAuth.h"
#include "core/analytics/CurlHttpTransport.h"
#include "core/analytics/PulseReporter.h"
#include "core/analytics/UsageCounters.h"
#include "core/alerts/AppTerminationService.h"
#include "core/alerts/FunnelNotificationNotes.h"
#include "core/alerts/MorningNightReporter.h"
#include "core/alerts/NotificationActionHandler.h"
#include "core/alerts/NotificationAuthorization.h"
#include "core/alerts/NotificationRouter.h"
#include "core/alerts/PassiveReceiptService.h"
#include "core/alerts/SavingsService.h"
#include "core/alerts/SharedNotificationPolicy.h"
#include "core/analysis/BatteryWear.h"
#include "core/domain/BatteryHealthSample.h"
#include "core/pipeline/AppDatabasePipelineStore.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/EnergyProjectionService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/pipeline/LiveSampleService.h"
#include "core/pipeline/PipelineService.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/pipeline/SamplingPolicy.h"
#include "core/platform/linux/DesktopEntryIndex.h"
#include "core/platform/linux/GraphicalSessionOwner.h"
#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/LinuxBundleInfoReader.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/platform/linux/LinuxProcessProbe.h"
#include "core/platform/linux/JournalPowerLogSource.h"
#include "core/platform/linux/BluetoothctlPairedDevices.h"
#include "core/platform/linux/LinuxAccessorySource.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/LinuxRaplEnergyReport.h"
#include "core/platform/linux/LinuxWorkspace.h"
#include "core/platform/linux/SpawnLinkLauncher.h"
#include "core/platform/linux/SysfsDisplaySource.h"
#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/platform/linux/SysfsUsbDeviceSource.h"
#include "core/platform/linux/UeventPowerSupplyNotifier.h"
#include "core/sensors/AppLiveness.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/BatteryProvider.h"
#include "core/sensors/ConnectedDeviceProvider.h"
#include "core/sensors/DisplayStateProvider.h"
#include "core/sensors/EnergyCounterAvailability.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/sensors/PowerLogReader.h"
#include "core/sensors/RecordedSleepHistory.h"
#include "core/sensors/PowerSourceService.h"
#include "core/sensors/SleepBoundaryRecorder.h"
#include "core/sensors/SystemUsageProvider.h"
#include "core/sensors/WirelessDeviceProvider.h"
#include "core/settings/AnnouncementService.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/store/HousekeepingService.h"
#include "core/support/Log.h"
#include "core/support/Paths.h"
#include "core/support/ProgramThread.h"
#include "core/support/Scheduler.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "core/sensors/OwnBundleID.h"
#include "core/viewmodel/AppKindResolver.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/DemoData.h"
#include "core/viewmodel/SystemLinks.h"
#include "desktop/platform/DbusNotificationCenter.h"
#include "desktop/platform/LogindSleepWakeNotifier.h"
#include "desktop/platform/QtMainExecutor.h"
#include "desktop/platform/UPowerPowerSourceNotifier.h"
#include "desktop/platform/X11WindowActivator.h"

namespace vantorel {

namespace {

auto log() { return logger("VantorelApp"); }

const char* unavailableName(ManagedPowerProvider::Unavailable reason) {
    switch (reason) {
    case ManagedPowerProvider::Unavailable::library: return "library";
    case ManagedPowerProvider::Unavailable::group: return "group";
    case ManagedPowerProvider::Unavailable::subscription: return "subscription";
    case ManagedPowerProvider::Unavailable::layout: return "layout";
    case ManagedPowerProvider::Unavailable::mismatch: return "mismatch";
    }
    return "unknown";
}

// Passed to the analytics client as its test-mode flag.
#ifdef NDEBUG
constexpr bool isDebugBuild = false;
#else
constexpr bool isDebugBuild = true;
#endif

// Two days of windows: what the screens read first.
constexpr double warmSpan = 2 * 86'400.0;

} // namespace

void VantorelApp::raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? 65'536 : std::min<rlim_t>(limit.rlim_max, 65'536);
    if (limit.rlim_cur >= wanted) return;
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
        log()->debug("open-file limit raised from {} to {}", before, wanted);
    else
        log()->warn("open-file limit stays at {}: processes beyond it are read without a kept file", before);
}

VantorelApp::VantorelApp(QObject* context, Preferences& defaults, Scheduler& scheduler, Environment environment)
    : environment_(std::move(environment)), defaults_(defaults), demo_(environment_.demo), scheduler_(scheduler) {
    // The user the program measures for: its own account and the owner of
    // the desktop it is shown on (the desktop's user when started by root).
    userUIDs_ = {::getuid()};
    desktopUID_ = GraphicalSessionOwner::find(GraphicalSessionOwner::Environment::current()).value_or(::getuid());
    if (desktopUID_ != ::getuid()) userUIDs_.push_back(desktopUID_);
    log()->info("desktop user: {}", desktopUID_ == ::getuid() ? "this account" : "another account");
    mainContext_ = std::make_unique<QObject>();
    mainContext_->moveToThread(context->thread());
    main_ = std::make_unique<QtMainExecutor>(mainContext_.get());
    // The loop's ticks are timers on its own thread: one wake-up per tick.
    loop_ = std::make_unique<ThreadScheduler>("vantorel.pipeline");
    popoverVisibility_ = std::make_unique<PopoverVisibilityService>();
    step(1, "PopoverVisibilityService");
    notificationRouter_ = std::make_unique<NotificationRouter>();
    step(2, "NotificationRouter");
    settings_ = std::make_unique<AppSettings>(defaults_);
    step(3, "AppSettings");

    // Usage analytics: decided once here; later changes go through the consent.
    const bool analyticsOn = settings_->analyticsEnabled.get();
    step(4, "analytics setting");
    const auto analytics = AnalyticsConfiguration::usageAnalytics();
    if (analytics)
        analyticsClient_ = std::make_unique<AnalyticsClient>(analytics->endpoint, std::make_shared<CurlHttpTransport>());
    analyticsGate_ = std::make_unique<AnalyticsGate>(
        analyticsOn, [this, analytics]() -> std::shared_ptr<AnalyticsServiceProtocol> {
            if (!analyticsClient_ || !analytics) return nullptr;
            return AnalyticsClientService::make(*analyticsClient_, analytics->appID, settings_->analyticsClientID(),
                                                isDebugBuild);
        });
    step(5, "AnalyticsGate");
    usageCounters_ = std::make_unique<UsageCounters>(defaults_);
    step(6, "UsageCounters");
    funnel_ = std::make_unique<FunnelTracker>(*analyticsGate_, *usageCounters_, defaults_);
    notificationNotes_ = std::make_unique<FunnelNotificationNotes>(*funnel_);
    step(7, "FunnelTracker");
    analyticsConsent_ = std::make_unique<AnalyticsConsent>(*settings_, analyticsGate_.get(), CrashReporter::start);
    step(8, "AnalyticsConsent");
    // Software updates: the package manager updates the program, so there is
    // no updater here and the service is none, whatever feed the build names;
    // the update controls stay hidden.
    updateService_ = UpdateService::make(UpdateConfiguration::fromBuild(), {}, nullptr);
    step(9, "UpdateService");
    if (const auto crashEndpoint = AnalyticsConfiguration::crashEndpoint())
        CrashReporter::configure({.endpoint = *crashEndpoint,
                                  .reportDirectory = Paths::dataDir() / "crash-reports",
                                  .transport = std::make_shared<CurlHttpTransport>(),
                                  .debug = isDebugBuild,
                                  .version = VANTOREL_VERSION,
                                  .build = VANTOREL_BUILD_ID});
    CrashReporter::start(analyticsOn);
    step(10, "CrashReporter");

    // The measurement store, opened with its own recovery; it always yields a store.
    const auto file = environment_.storeFile.empty() ? Paths::storeFile() : environment_.storeFile;
    storeFile_ = file;
    AppDatabase::OpenOptions storeOptions;
    storeOptions.retryScheduler = &scheduler_; // a file that cannot be used now is opened once it can
    appDatabase_ = AppDatabase::makeShared(file, defaults_, SystemClock::shared(), storeOptions);
    if (appDatabase_->isInMemory())
        log()->warn("measuring into memory until the store file {} can be used", file.string());
    else
        log()->info("store: {}", file.string());
    step(11, "AppDatabase");

    powerSupply_ = std::make_unique<SysfsPowerSupply>(environment_.sysRoot);
    housekeepingService_ = std::make_unique<HousekeepingService>(
        *appDatabase_,
        [supply = powerSupply_.get()](Instant now) {
            return BatteryHealthSample::from(BatteryBiography::read(*supply), now);
        },
        BatteryWear::clamped);
    pipelineStore_ = std::make_unique<AppDatabasePipelineStore>(appDatabase_, *housekeepingService_);
    step(12, "HousekeepingService");
    announcementService_ =
        std::make_unique<AnnouncementService>(defaults_, [db = appDatabase_] { return db->unavailable(); });
    step(13, "AnnouncementService");
    liveSampleService_ = std::make_unique<LiveSampleService>();
    step(14, "LiveSampleService");
    floorRegressionStore_ = std::make_unique<FloorRegressionStore>(defaults_);
    step(15, "FloorRegressionStore");
    liveBatteryService_ = std::make_unique<LiveBatteryService>();
    step(16, "LiveBatteryService");

    // Power-source and sleep events come over the system bus; without it the
    // loop still ticks every 10 s.
    QDBusConnection systemBus = environment_.buses ? QDBusConnection::systemBus()
                                                   : QDBusConnection(QStringLiteral("vantorel-no-bus"));
    if (!systemBus.isConnected())
        log()->warn("no system bus: sleep and wake are not seen, power-source changes come from the kernel");
    // Without UPower the kernel's own power-supply events take its place.
    uevents_ = std::make_unique<UeventPowerSupplyNotifier>();
    powerSourceNotifier_ = std::make_unique<UPowerPowerSourceNotifier>(systemBus, uevents_.get());
    powerSourceService_ = std::make_unique<PowerSourceService>(*powerSourceNotifier_);
    step(17, "PowerSourceService");
    sleepWake_ = std::make_unique<LogindSleepWakeNotifier>(systemBus);
    // What the loop learned reaches the file before the machine sleeps.
    flushBeforeSleep_ = sleepWake_->onWillSleep([&defaults = defaults_] { defaults.flush(); });

    savingsService_ = std::make_unique<SavingsService>(*appDatabase_, SystemClock::shared());
    step(18, "SavingsService");
    pulseReporter_ = std::make_unique<PulseReporter>(
        *funnel_, *usageCounters_,
        PulseReporter::Sources{
            [db = appDatabase_] { return db->allSessionSummaries(); },
            [savings = savingsService_.get()] {
                savings->refresh();
                return savings->summary().get().weekMinutes;
            },
            // Asked afresh when a pulse goes: a notification server may have
            // started, or gone, since the launch.
            [this](std::function<void(NotifyAuth)> reply) {
                NotificationAuthorization::stage(*notificationCenter_, std::move(reply));
            },
            [this] {
                return PulseReporter::floorEvidence(
                    *floorRegressionStore_,
                    [db = appDatabase_](Instant since) { return db->completedWindows(since).toVector(); },
                    SystemClock::shared().now());
            }});
    step(19, "PulseReporter");
    notificationPolicy_ = std::make_unique<SharedNotificationPolicy>();
    step(20, "SharedNotificationPolicy");
    notificationCenter_ = std::make_unique<DbusNotificationCenter>(
        environment_.notificationBus ? *environment_.notificationBus : sessionBus());
    alertQueue_ = std::make_unique<SerialQueue>("vantorel.alerts");
    alerts_ = std::make_unique<SerialQueueExecutor>(*alertQueue_);
    alertScopes_ = makeScopes();
    // This program's own application identifier: never named by an alert,
    // never offered for quitting, never measured when it exits.
    ownBundleID_ = OwnBundleID::read(*alertScopes_, static_cast<std::int32_t>(::getpid()));
    probe_ = std::make_unique<LinuxProcessProbe>();
    alertAggregation_ = makeAggregation(*alertScopes_, *probe_);
    alertService_ = std::make_shared<AlertService>(
        *appDatabase_, *alertAggregation_, *liveBatteryService_, *settings_, *notificationPolicy_,
        *notificationCenter_, defaults_,
        AlertService::Applications{
            [scopes = alertScopes_.get(), probe = probe_.get()](const GroupHistoricalImpact& group) {
                return AppLiveness::isRunning(group.bundleIDs, group.pids, *scopes, *probe);
            },
            [resolver = std::make_shared<AppKindResolver>(*alertScopes_)](const std::vector<std::string>& ids) {
                return resolver->kind(ids) == AppKind::foreground;
            },
            ownBundleID_},
        SystemClock::shared(), *main_, *alerts_, notificationNotes_.get());
    step(21, "AlertService");

    batteryProvider_ = std::make_unique<BatteryProvider>(defaults_, *powerSupply_, *powerSupply_,
                                                         SystemClock::shared());
    hasBattery_ = batteryProvider_->hasBattery();
    log()->info("battery: {}", hasBattery_ ? "found" : "none (nothing is measured on battery)");
    step(22, "BatteryProvider");

    rapl_ = std::make_shared<LinuxRaplEnergyReport>(environment_.sysRoot);
    socCounters_ = ManagedPowerProvider::resolve(rapl_);
    if (const auto failure = socCounters_->failure())
        log()->info("energy counters: unavailable ({}); processes are estimated from CPU time alone",
                    unavailableName(*failure));
    else
        log()->info("energy counters: found");
    step(23, "ManagedPowerProvider");

    processTable_ = std::make_unique<LinuxProcessTable>(environment_.procRoot);
    scopes_ = makeScopes();
    coalitions_ = std::make_unique<LinuxCgroupCoalitions>(environment_.procRoot, environment_.cgroupRoot);
    gpu_ = std::make_unique<LinuxDrmGPUUsage>(environment_.procRoot, environment_.sysRoot);
    usageProvider_ = std::make_unique<SystemUsageProvider>(SystemUsageProvider::Platform{
        *processTable_, *scopes_, *coalitions_, *gpu_, socCounters_->provider() ? rapl_.get() : nullptr, userUIDs_});
    projectionService_ = std::make_unique<EnergyProjectionService>();
    samplingPolicy_ = std::make_unique<SamplingPolicy>();
    step(24, "SystemUsageProvider");

    // The loop's own aggregation: its liveness checks run on the loop's
    // thread, like the sampler that shares the scopes reader.
    pipelineAggregation_ = makeAggregation(*scopes_, *probe_);
    display_ = std::make_unique<SysfsDisplaySource>(environment_.sysRoot);
    predictionPipelineService_ = std::make_shared<PipelineService>(PipelineService::Dependencies{
        *pipelineStore_, *batteryProvider_, *usageProvider_, *projectionService_, *samplingPolicy_,
        *liveBatteryService_, *funnel_, *liveSampleService_, *popoverVisibility_, *floorRegressionStore_,
        *pipelineAggregation_, socCounters_->provider(), pulseReporter_.get(), defaults_, *loop_, *loop_, *main_,
        [display = display_.get()] { return DisplayStateProvider::current(*display); }, powerSourceService_.get(),
        sleepWake_.get()});
    // The loop starts now, not after the screens' models: the first reading
    // does not wait for them, and whatever subscribes later gets the latest value.
    predictionPipelineService_->start();
    step(25, "PipelineService");

    // Quitting and its receipts: the workspace watches applications on its
    // own thread, the receipts run on the main thread.
    // An application is named as its group is, so that the receipts of its
    // exits are found under the name its page shows.
    workspaceScopes_ = makeScopes();
    // New applications are looked for on the loop's thread, in the wake-up
    // of a tick; the watcher itself wakes only when one ends.
    workspace_ = std::make_unique<LinuxWorkspace>(environment_.procRoot, environment_.cgroupRoot, userUIDs_,
                                                  *workspaceScopes_, applicationNames(),
                                                  std::chrono::milliseconds::zero());
    workspaceRefresh_ = loop_->every(std::chrono::seconds(10), std::chrono::seconds(10), std::chrono::seconds(10),
                                     [workspace = workspace_.get()] { workspace->refresh(); });
    termination_ = std::make_unique<AppTerminationService>(*workspace_, ::getpid());
    receiptScopes_ = makeScopes();
    passiveReceiptService_ = std::make_unique<PassiveReceiptService>(
        *appDatabase_, *liveBatteryService_, *workspace_, *receiptScopes_, *probe_, scheduler_, *main_, ownBundleID_,
        120, 3);
    step(26, "PassiveReceiptService");

    canMeasureProcesses_ = EnergyCounterAvailability::isAvailable([this](std::string_view name) {
        return EnergyCounterAvailability::readInt32(name, environment_.procRoot);
    });
    if (!canMeasureProcesses_) log()->warn("per-process CPU times cannot be read: applications are not measured");
    step(27, "per-process counters");

    makeContentViewModel();
    step(28, "ContentViewModel");

    // The night's sleep comes from the journal, or from the sleeps this
    // program recorded itself where the journal cannot be read.
    nightQueue_ = std::make_unique<SerialQueue>("vantorel.morning-night");
    nightReads_ = std::make_unique<SerialQueueExecutor>(*nightQueue_);
    morningNightReporter_ = std::make_shared<MorningNightReporter>(
        *appDatabase_, *settings_, *notificationRouter_, *notificationPolicy_, *batteryProvider_,
        MorningNightReporter::deliverTo(*notificationCenter_),
        [db = appDatabase_] {
            JournalPowerLogSource journal;
            RecordedSleepHistory recorded([db] { return db->sleepBoundarySamples(); });
            return PowerLogReader::episodes(journal, recorded);
        },
        SystemClock::shared(), *main_, *nightReads_, notificationNotes_.get());
    step(29, "MorningNightReporter");

    sleepBoundaryRecorder_ =
        std::make_unique<SleepBoundaryRecorder>(*appDatabase_, *batteryProvider_, *sleepWake_, scheduler_, *main_);
    step(30, "SleepBoundaryRecorder");

    notificationActions_ = std::make_unique<NotificationActionHandler>(
        *notificationRouter_, notificationNotes_.get(),
        [reporter = morningNightReporter_](const std::string& id) { reporter->openReportedNight(id); },
        // The application the notification named, as it was measured; what
        // needs the user's eye is shown where the user sees it.
        [model = std::weak_ptr<ContentViewModel>(contentViewModel_),
         &router = *notificationRouter_](const QuitTarget& target) {
            if (auto m = model.lock()) m->quitNotified(target, [&router] { router.showQuitFlow(); });
        },
        *main_);
    step(31, "NotificationActionHandler");
    funnel_->noteLaunch(hasBattery_);
    if (!hasBattery_) funnel_->noteNoBattery(NoBatteryReason::desktop);
    if (const auto failure = socCounters_->failure()) funnel_->noteSoCCountersMissing(analyticsReason(*failure));
    step(32, "launch notes");
    notificationActions_->registerIn(*notificationCenter_);
    step(33, "notification categories");

    warmWindowCache();
    alertService_->start();
    passiveReceiptService_->start();
    morningNightReporter_->start(*sleepWake_);
    sleepBoundaryRecorder_->start();
    step(34, "start");
}

void VantorelApp::step(int number, std::string_view name) const {
    if (environment_.onStep) environment_.onStep(number, name);
}

VantorelApp::ApplicationNames VantorelApp::applicationNames() {
    return [names = std::make_shared<EnergyImpactGroupingService>(std::make_shared<LinuxBundleInfoReader>())](
               const RunningApplication& app) -> std::optional<std::string> { return names->applicationName(app); };
}

std::unique_ptr<LinuxApplicationScopes> VantorelApp::makeScopes() const {
    // The desktop starts applications in its user's scopes.
    return std::make_unique<LinuxApplicationScopes>(environment_.procRoot, environment_.cgroupRoot, desktopUID_,
                                                    DesktopEntryIndex::defaultDataDirs());
}

// An aggregation whose liveness checks read `scopes` on its caller's thread.
std::unique_ptr<EnergyAggregationService> VantorelApp::makeAggregation(LinuxApplicationScopes& scopes,
                                                                       LinuxProcessProbe& probe) const {
    return std::make_unique<EnergyAggregationService>(
        std::make_shared<EnergyImpactGroupingService>(std::make_shared<LinuxBundleInfoReader>()),
        [scopes = &scopes, probe = &probe](const std::vector<std::string>& bundleIDs,
                                           const std::vector<std::int32_t>& pids) {
            return AppLiveness::isRunning(bundleIDs, pids, *scopes, *probe);
        });
}

// The one model of every window, after the store, the live battery, the
// savings and the analytics. Everything it reads of the machine it reads on
// its own queue, so the readers it gets are its own.
void VantorelApp::makeContentViewModel() {
    modelQueue_ = std::make_unique<SerialQueue>("predictionsQueue");
    modelQueueExecutor_ = std::make_unique<SerialQueueExecutor>(*modelQueue_);
    modelScopes_ = makeScopes();
    modelProbe_ = std::make_unique<LinuxProcessProbe>();
    modelDisplay_ = std::make_unique<SysfsDisplaySource>(environment_.sysRoot);
    modelPowerSupply_ = std::make_unique<SysfsPowerSupply>(environment_.sysRoot);
    modelAggregation_ = makeAggregation(*modelScopes_, *modelProbe_);
    const auto ownID = ownBundleID_;

    auto builder = std::make_unique<ConsumptionModelBuilder>(ConsumptionModelBuilder::Dependencies{
        .aggregation = *modelAggregation_,
        .liveBattery = *liveBatteryService_,
        .hiddenApps = HiddenAppsStore(defaults_),
        .floorRegression = floorRegressionStore_.get(),
        .displayState = [display = modelDisplay_.get()] { return DisplayStateProvider::current(*display); },
        .applications = modelScopes_.get(),
        .probe = modelProbe_.get(),
        .ownBundleID = ownID});
    std::vector<std::string> arguments{"vantorel"};
    if (environment_.demo) arguments.emplace_back("--demo");

    // Quitting goes through the session's workspace; its liveness checks and
    // the accessory reads run on the model's queue with the model's readers.
    // Another application's window is brought forward only on X11, through
    // the window manager; elsewhere there is no such call and none is given.
    linkLauncher_ = std::make_unique<SpawnLinkLauncher>();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) windowActivator_ = X11WindowActivator::connect();
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    ContentViewModel::Machine machine{
        .workspace = workspace_.get(),
        .termination = termination_.get(),
        .identify = [workspace = workspace_.get()](std::int32_t pid) { return workspace->identify(pid); },
        .isRunning =
            [scopes = modelScopes_.get(), probe = modelProbe_.get()](const std::vector<std::string>& bundleIDs,
                                                                       const std::vector<std::int32_t>& pids) {
                return AppLiveness::isRunning(bundleIDs, pids, *scopes, *probe);
            },
        .chargingDevices =
            [usb = std::make_shared<ConnectedDeviceProvider>(
                 std::make_shared<SysfsUsbDeviceSource>(environment_.sysRoot))] { return usb->chargingDevices(); },
        .launcher = linkLauncher_.get(),
        .desktops = SystemLinks::desktopsFrom(desktop ? desktop : ""),
        .queue = modelQueue_.get(),
    };
    if (windowActivator_) {
        machine.activate = [activator = windowActivator_.get()](const WorkspaceApplication& app) {
            std::vector<std::int32_t> pids;
            for (const auto& p : app.processes) pids.push_back(p.pid);
            activator->activate(pids);
        };
    }
    // The accessory names come from UPower and BlueZ on the buses.
    if (environment_.buses) {
        machine.readDevices = [devices = std::make_shared<WirelessDeviceProvider>(
                                   std::make_shared<LinuxAccessorySource>(environment_.sysRoot),
                                   std::make_shared<BluetoothctlPairedDevices>())] { return devices->devices(); };
    }
    contentViewModel_ = ContentViewModel::create(
        *appDatabase_, *modelAggregation_, *liveBatteryService_, *funnel_, *savingsService_, *popoverVisibility_,
        *settings_, std::move(builder), hasBattery_, canMeasureProcesses_, passiveReceiptService_.get(),
        ContentViewModel::Environment{
            .clock = SystemClock::shared(),
            .main = *main_,
            .scheduler = scheduler_,
            .defaults = defaults_,
            .demoMode = DemoData::isEnabled(defaults_, arguments),
            .ownBundleID = ownID,
            .queue = modelQueueExecutor_.get(),
            .readBiography = [supply = modelPowerSupply_.get()] { return BatteryBiography::read(*supply); },
            .readSleepEpisodes =
                [db = appDatabase_] {
                    JournalPowerLogSource journal;
                    RecordedSleepHistory recorded([db] { return db->sleepBoundarySamples(); });
                    return PowerLogReader::episodes(journal, recorded);
                },
            .storeFile = storeFile_,
            .machine = std::move(machine)});
}

VantorelApp::~VantorelApp() {
    // The loop first, so no tick reaches a service being torn down; then the
    // queues whose jobs hold the store and the services.
    if (predictionPipelineService_) predictionPipelineService_->stop();
    workspaceRefresh_.cancel();
    // The content model goes before the services it holds. Work of its own
    // queue may still hold it for a moment: waiting for that queue lets the
    // last reference go there, before anything else is torn down.
    contentViewModel_.reset();
    if (modelQueue_) modelQueue_->sync([] {});
    if (loop_) loop_->sync([] {});
    if (alertQueue_) alertQueue_->sync([] {});
    if (nightQueue_) nightQueue_->sync([] {});
    defaults_.flush();
    if (cacheWarmer_.joinable()) cacheWarmer_.join();
}

// Read once off the main thread, so the screens and the alerts find the
// recent windows in memory.
void VantorelApp::warmWindowCache() {
    // After the loop's first tick, which then waits for no one.
    auto firstTick = std::make_shared<std::promise<void>>();
    auto ready = firstTick->get_future();
    loop_->post([firstTick] { firstTick->set_value(); });
    cacheWarmer_ = ProgramThread::start([db = appDatabase_, ready = std::move(ready)] {
        ready.wait();
        const auto started = SystemClock::shared().elapsed();
        const auto windows = db->completedWindows(SystemClock::shared().now().addingSeconds(-warmSpan));
        const double ms = toSeconds(SystemClock::shared().elapsed() - started) * 1000;
        log()->debug("window cache warm: {} windows of the last two days in {:.0f} ms", windows.size(), ms);
    });
}

QDBusConnection VantorelApp::sessionBus() const {
    return environment_.buses ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("vantorel-no-bus"));
}

Executor& VantorelApp::mainExecutor() { return *main_; }

NotificationCenter& VantorelApp::notificationCenter() { return *notificationCenter_; }

} // namespace vantorel
