#include "desktop/shell/VantorelApp.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDBusConnection>

#include "core/alerts/NotificationRouter.h"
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
#include "core/platform/linux/LinuxApplicationScopes.h"
#include "core/platform/linux/LinuxBundleInfoReader.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/platform/linux/LinuxProcessProbe.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/LinuxRaplEnergyReport.h"
#include "core/platform/linux/SysfsDisplaySource.h"
#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/platform/linux/UeventPowerSupplyNotifier.h"
#include "core/sensors/AppLiveness.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/BatteryProvider.h"
#include "core/sensors/DisplayStateProvider.h"
#include "core/sensors/EnergyCounterAvailability.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/sensors/PowerSourceService.h"
#include "core/sensors/SleepBoundaryRecorder.h"
#include "core/sensors/SystemUsageProvider.h"
#include "core/settings/AnnouncementService.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/store/HousekeepingService.h"
#include "core/support/Log.h"
#include "core/support/Paths.h"
#include "core/support/Scheduler.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "desktop/platform/LogindSleepWakeNotifier.h"
#include "desktop/platform/QtMainExecutor.h"
#include "desktop/platform/UPowerPowerSourceNotifier.h"
#include "desktop/shell/InertFunnelTracker.h"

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

VantorelApp::VantorelApp(QObject* context, Preferences& defaults, Environment environment)
    : environment_(std::move(environment)), defaults_(defaults), demo_(environment_.demo) {
    main_ = std::make_unique<QtMainExecutor>(context);
    loopQueue_ = std::make_unique<SerialQueue>("vantorel.pipeline");
    loop_ = std::make_unique<SerialQueueExecutor>(*loopQueue_);
    scheduler_ = std::make_unique<ThreadScheduler>();
    popoverVisibility_ = std::make_unique<PopoverVisibilityService>();
    notificationRouter_ = std::make_unique<NotificationRouter>();
    settings_ = std::make_unique<AppSettings>(defaults_);
    funnel_ = std::make_unique<InertFunnelTracker>();

    // The measurement store, opened with its own recovery; it always yields a store.
    const auto file = environment_.storeFile.empty() ? Paths::storeFile() : environment_.storeFile;
    appDatabase_ = AppDatabase::makeShared(file, defaults_, SystemClock::shared(), AppDatabase::OpenOptions{});
    if (appDatabase_->isInMemory())
        log()->warn("measuring into memory for this session: the store file {} cannot be used", file.string());
    else
        log()->info("store: {}", file.string());
    warmWindowCache();

    powerSupply_ = std::make_unique<SysfsPowerSupply>(environment_.sysRoot);
    housekeepingService_ = std::make_unique<HousekeepingService>(
        *appDatabase_,
        [supply = powerSupply_.get()](Instant now) {
            return BatteryHealthSample::from(BatteryBiography::read(*supply), now);
        },
        BatteryWear::clamped);
    pipelineStore_ = std::make_unique<AppDatabasePipelineStore>(appDatabase_, *housekeepingService_);
    announcementService_ = std::make_unique<AnnouncementService>(defaults_);
    liveSampleService_ = std::make_unique<LiveSampleService>();
    floorRegressionStore_ = std::make_unique<FloorRegressionStore>(defaults_);
    liveBatteryService_ = std::make_unique<LiveBatteryService>();

    // Power-source and sleep events come over the system bus; without it the
    // loop still ticks every 10 s.
    QDBusConnection systemBus = environment_.systemBus ? QDBusConnection::systemBus()
                                                       : QDBusConnection(QStringLiteral("vantorel-no-bus"));
    if (!systemBus.isConnected())
        log()->warn("no system bus: sleep and wake are not seen, power-source changes come from the kernel");
    // Without UPower the kernel's own power-supply events take its place.
    uevents_ = std::make_unique<UeventPowerSupplyNotifier>();
    powerSourceNotifier_ = std::make_unique<UPowerPowerSourceNotifier>(systemBus, uevents_.get());
    powerSourceService_ = std::make_unique<PowerSourceService>(*powerSourceNotifier_);
    sleepWake_ = std::make_unique<LogindSleepWakeNotifier>(systemBus);

    batteryProvider_ = std::make_unique<BatteryProvider>(defaults_, *powerSupply_, *powerSupply_,
                                                         SystemClock::shared());
    hasBattery_ = batteryProvider_->hasBattery();
    log()->info("battery: {}", hasBattery_ ? "found" : "none (nothing is measured on battery)");

    rapl_ = std::make_shared<LinuxRaplEnergyReport>(environment_.sysRoot);
    socCounters_ = ManagedPowerProvider::resolve(rapl_);
    if (const auto failure = socCounters_->failure())
        log()->info("energy counters: unavailable ({}); processes are estimated from CPU time alone",
                    unavailableName(*failure));
    else
        log()->info("energy counters: found");

    processTable_ = std::make_unique<LinuxProcessTable>(environment_.procRoot);
    scopes_ = std::make_unique<LinuxApplicationScopes>(environment_.procRoot, environment_.cgroupRoot, ::getuid(),
                                                       DesktopEntryIndex::defaultDataDirs());
    coalitions_ = std::make_unique<LinuxCgroupCoalitions>(environment_.procRoot, environment_.cgroupRoot);
    gpu_ = std::make_unique<LinuxDrmGPUUsage>(environment_.procRoot, environment_.sysRoot);
    usageProvider_ = std::make_unique<SystemUsageProvider>(SystemUsageProvider::Platform{
        *processTable_, *scopes_, *coalitions_, *gpu_, socCounters_->provider() ? rapl_.get() : nullptr});
    projectionService_ = std::make_unique<EnergyProjectionService>();
    samplingPolicy_ = std::make_unique<SamplingPolicy>();

    // The loop's own aggregation: its liveness checks run on the loop's
    // thread, like the sampler that shares the scopes reader.
    probe_ = std::make_unique<LinuxProcessProbe>();
    pipelineAggregation_ = std::make_unique<EnergyAggregationService>(
        std::make_shared<EnergyImpactGroupingService>(std::make_shared<LinuxBundleInfoReader>()),
        [scopes = scopes_.get(), probe = probe_.get()](const std::vector<std::string>& bundleIDs,
                                                       const std::vector<std::int32_t>& pids) {
            return AppLiveness::isRunning(bundleIDs, pids, *scopes, *probe);
        });
    display_ = std::make_unique<SysfsDisplaySource>(environment_.sysRoot);
    predictionPipelineService_ = std::make_shared<PipelineService>(PipelineService::Dependencies{
        *pipelineStore_, *batteryProvider_, *usageProvider_, *projectionService_, *samplingPolicy_,
        *liveBatteryService_, *funnel_, *liveSampleService_, *popoverVisibility_, *floorRegressionStore_,
        *pipelineAggregation_, socCounters_->provider(), nullptr, defaults_, *scheduler_, *loop_, *main_,
        [display = display_.get()] { return DisplayStateProvider::current(*display); }, powerSourceService_.get(),
        sleepWake_.get()});

    canMeasureProcesses_ = EnergyCounterAvailability::isAvailable([this](std::string_view name) {
        return EnergyCounterAvailability::readInt32(name, environment_.procRoot);
    });
    if (!canMeasureProcesses_) log()->warn("per-process CPU times cannot be read: applications are not measured");

    sleepBoundaryRecorder_ =
        std::make_unique<SleepBoundaryRecorder>(*appDatabase_, *batteryProvider_, *sleepWake_, *scheduler_, *main_);

    predictionPipelineService_->start();
    sleepBoundaryRecorder_->start();
}

VantorelApp::~VantorelApp() {
    // The loop first, so no tick reaches a service being torn down.
    if (predictionPipelineService_) predictionPipelineService_->stop();
    if (loopQueue_) loopQueue_->sync([] {});
    if (cacheWarmer_.joinable()) cacheWarmer_.join();
}

// Read once off the main thread, so the first screen and the loop's first
// summary find the recent windows in memory.
void VantorelApp::warmWindowCache() {
    cacheWarmer_ = std::thread([db = appDatabase_] {
        const auto started = SystemClock::shared().elapsed();
        const auto windows = db->completedWindows(SystemClock::shared().now().addingSeconds(-warmSpan));
        const double ms = toSeconds(SystemClock::shared().elapsed() - started) * 1000;
        log()->debug("window cache warm: {} windows of the last two days in {:.0f} ms", windows.size(), ms);
    });
}

} // namespace vantorel
