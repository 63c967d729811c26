#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PipelineFakes.h"
#include "core/ScriptedPowerSupplyTree.h"
#include "core/pipeline/AppDatabasePipelineStore.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/platform/fixture/FixtureBundleInfoReader.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureBatteryController.h"
#include "core/platform/fixture/FixtureCoalitionSource.h"
#include "core/platform/fixture/FixtureGPUUsageSource.h"
#include "core/platform/fixture/FixturePowerSources.h"
#include "core/platform/fixture/FixtureProcessTable.h"
#include "core/pipeline/FloorEstimator.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/PopoverBreakdown.h"
#include "core/sensors/BatteryProvider.h"
#include "core/sensors/SystemUsageProvider.h"
#include "core/store/AppDatabase.h"
#include "core/store/HousekeepingServiceProtocol.h"

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

using I = std::int64_t;
constexpr double volts = 12;
constexpr double fullMAh = 5000; // 60 Wh
constexpr std::int32_t editorPID = 4100;
const std::string editorID = "org.example.Editor";
const std::string editorDesktop = "/usr/share/applications/org.example.Editor.desktop";

struct NoHousekeeping final : HousekeepingServiceProtocol {
    void cleanup(Instant) override {}
};

// A laptop in a script: a battery controller and a process table that the
// test moves forward between ticks. Awake it draws 5 W of its own plus what
// its processes use; the editor keeps one and a half CPUs busy (6 W).
struct ScriptedLaptop {
    const Clock& clock;
    MemoryPreferences ownDefaults;
    Preferences& defaults;
    FixtureBatteryController controller;
    FixturePowerSources sources;
    std::unique_ptr<BatteryProvider> battery;
    FixtureProcessTable table;
    FixtureApplicationScopes scopes;
    FixtureCoalitionSource coalitions;
    FixtureGPUUsageSource gpu;
    std::unique_ptr<SystemUsageProvider> usage;
    double remainingMAh = 0.95 * fullMAh;
    bool onMains = false;
    bool editorBusy = true;

    explicit ScriptedLaptop(const Clock& c, Preferences* sharedDefaults = nullptr)
        : clock(c), defaults(sharedDefaults ? *sharedDefaults : ownDefaults) {
        coalitions.present = false;
        gpu.accelerator = false;
        process(editorPID, "/usr/lib/editor/editor", 1);
        process(4101, "/usr/lib/editor/editor-helper", editorPID);
        process(900, "/usr/bin/indexer", 1);
        scopes.applications = {{editorPID, editorID, editorDesktop}};
        scopes.responsible = {{4101, editorPID}};
        controller.setExists(true);
        relaunch();
        publish(0);
    }
    // A new process of ours: its providers start afresh, the machine does not.
    void relaunch() {
        battery = std::make_unique<BatteryProvider>(defaults, controller, sources, clock,
                                                    EnergyModeProvider("/nonexistent"));
        usage = std::make_unique<SystemUsageProvider>(SystemUsageProvider::Platform{table, scopes, coalitions, gpu, nullptr, {1000}});
    }
    void process(std::int32_t pid, std::string path, std::int32_t ppid) {
        FixtureProcessTable::Process p;
        p.counters.startTicks = static_cast<std::uint64_t>(pid);
        p.counters.ppid = ppid;
        p.path = std::move(path);
        p.info = ProcessInfo{ppid, 1000, clock.now().addingSeconds(-600)};
        table.processes[pid] = std::move(p);
    }
    // The machine runs for `seconds` awake.
    void run(double seconds) {
        const auto ns = [&](double cpus) { return static_cast<std::uint64_t>(cpus * seconds * 1e9); };
        double cpus = 0;
        const double editor = editorBusy ? 1.3 : 0.02;
        table.processes[editorPID].counters.cpuTimeNS += ns(editor);
        table.processes[4101].counters.cpuTimeNS += ns(0.2);
        table.processes[900].counters.cpuTimeNS += ns(0.05);
        cpus = editor + 0.25;
        const double watts = 5 + 4 * cpus;
        if (onMains) {
            remainingMAh = std::min(fullMAh, remainingMAh + 45.0 / volts * 1000 * seconds / 3600);
        } else {
            remainingMAh -= watts / volts * 1000 * seconds / 3600;
        }
        publish(onMains ? 45 : -watts);
    }
    // Asleep the pack loses half a watt and no process runs.
    void sleep(double seconds) {
        remainingMAh -= 0.5 / volts * 1000 * seconds / 3600;
        publish(-0.5);
    }
    void publish(double watts) {
        const I amps = static_cast<I>(std::lround(watts / volts * 1000));
        controller.setProperties(PropertyDictionary{
            {"CurrentCapacity", static_cast<I>(std::lround(remainingMAh / fullMAh * 100))},
            {"MaxCapacity", I{100}},
            {"IsCharging", onMains},
            {"ExternalConnected", onMains},
            {"Voltage", static_cast<I>(volts * 1000)},
            {"Amperage", amps},
            {"AppleRawCurrentCapacity", static_cast<I>(std::lround(remainingMAh))},
            {"NominalChargeCapacity", static_cast<I>(fullMAh)},
            {"DesignCapacity", static_cast<I>(fullMAh)},
            {"FullyCharged", false},
            {"CycleCount", I{200}},
            {"Temperature", I{3050}}});
        sources.setOnBattery(!onMains);
        sources.setAdapterDetails(onMains ? std::optional(PropertyDictionary{{"Watts", I{65}}}) : std::nullopt);
    }
};

// A policy held at one of the intervals the real one chooses from.
struct FixedIntervalPolicy final : SamplingPolicyProtocol {
    double seconds;
    std::optional<Duration> last;
    explicit FixedIntervalPolicy(double s) : seconds(s) {}
    bool shouldCollect(Duration now, std::optional<double>) const override {
        return !last || toSeconds(now - *last) >= seconds;
    }
    void markCollected(Duration at) override { last = at; }
    void reset() override { last.reset(); }
};

// Runs the loop for `seconds` of awake time in 10 s steps.
void awake(fakes::Machine& m, ScriptedLaptop& laptop, double seconds) {
    for (double t = 0; t < seconds; t += 10) {
        laptop.run(10);
        m.run(10);
    }
}

} // namespace

// Three hours on battery with a busy editor, interrupted by two relaunches and
// a 40-minute sleep, then an hour on mains: everything the loop keeps ends
// up in the file.
TEST(EndToEnd, BatteryDaySleepAndMainsOnTheRealStore) {
    char tmpl[] = "/tmp/vantorel-end-to-end-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const auto file = dir / "vantorel.sqlite";
    {
        fakes::Machine m;
        ScriptedLaptop laptop(m.clock);
        // The real grouping, with the editor's desktop entry naming it.
        auto bundles = std::make_shared<FixtureBundleInfoReader>();
        bundles->bundles[editorDesktop] = BundleInfo{{}, {{"CFBundleName", std::string("Editor")}}};
        const EnergyAggregationService aggregation(std::make_shared<EnergyImpactGroupingService>(bundles),
                                                   [](const auto&, const auto&) { return true; });
        m.aggregationService = &aggregation;
        MemoryPreferences storePrefs;
        NoHousekeeping housekeeping;
        auto open = [&] { return AppDatabase::makeShared(file, storePrefs, m.clock, AppDatabase::OpenOptions{}); };
        auto database = open();
        auto store = std::make_unique<AppDatabasePipelineStore>(database, housekeeping);
        m.store = store.get();
        m.batteryProvider = laptop.battery.get();
        m.usageProvider = laptop.usage.get();
        auto pipeline = m.makePipeline();
        pipeline->start();

        // A new process of ours on the same file, after `downSeconds` with the machine awake.
        const auto relaunch = [&](double downSeconds) {
            pipeline->stop();
            pipeline.reset();
            store.reset();
            database.reset();
            laptop.run(downSeconds);
            m.clock.advance(durationFromSeconds(downSeconds));
            laptop.relaunch();
            database = open();
            store = std::make_unique<AppDatabasePipelineStore>(database, housekeeping);
            m.store = store.get();
            m.batteryProvider = laptop.battery.get();
            m.usageProvider = laptop.usage.get();
            pipeline = m.makePipeline();
            pipeline->start();
        };

        awake(m, laptop, 45 * 60);
        // Quit and start again 20 s later: the open window is picked up.
        ASSERT_TRUE(pipeline->currentWindow());
        const auto openBefore = *pipeline->currentWindow();
        relaunch(20);
        ASSERT_TRUE(pipeline->currentWindow());
        EXPECT_EQ(pipeline->currentWindow()->id, openBefore.id);
        awake(m, laptop, 45 * 60);

        // Quit and start again 6 minutes later: the open window left behind is completed.
        ASSERT_TRUE(pipeline->currentWindow());
        const std::string abandoned = pipeline->currentWindow()->id;
        relaunch(360);
        EXPECT_FALSE(pipeline->currentWindow());
        {
            const auto w = database->completedWindows(std::vector<std::string>{abandoned}).toVector();
            ASSERT_EQ(w.size(), 1u);
            EXPECT_TRUE(w[0].isCompleted);
        }

        // Asleep for 40 minutes: the wake tick marks a gap.
        const Instant sleptAt = m.clock.now();
        laptop.sleep(40 * 60);
        m.clock.sleep(durationFromSeconds(40 * 60));
        pipeline->noteDidWake();
        m.run(0);
        const Instant wokeAt = m.clock.now();
        awake(m, laptop, 90 * 60 - 360);

        // An hour on mains.
        laptop.onMains = true;
        laptop.publish(45);
        pipeline->notePowerSourceEvent();
        const Instant pluggedAt = m.clock.now();
        awake(m, laptop, 60 * 60);
        pipeline->stop();

        // Completed windows on the 90 s grid, with the editor's energy in them.
        const auto windows = database->completedWindows(Instant::fromMillis(0)).toVector();
        ASSERT_GE(windows.size(), 100u);
        int withEditor = 0;
        for (const auto& w : windows) {
            EXPECT_EQ(w.timestamp.millis() % 90'000, 0) << w.id;
            EXPECT_LT(w.timestamp, pluggedAt) << "a window accounted on mains: " << w.id;
            EXPECT_FALSE(w.timestamp > sleptAt && w.timestamp.addingSeconds(90) < wokeAt) << "window in the sleep";
            for (const auto& p : w.processEnergyList) {
                if (p.bundleID == editorID && p.energyWh > 0) {
                    ++withEditor;
                    break;
                }
            }
        }
        EXPECT_GE(withEditor, static_cast<int>(windows.size()) * 9 / 10);

        // Two battery sessions, cut by the sleep; the later one knows it began after it.
        const auto sessions = database->allSessionSummaries();
        ASSERT_EQ(sessions.size(), 2u);
        const auto& first = sessions[0].startedAt < sessions[1].startedAt ? sessions[0] : sessions[1];
        const auto& second = sessions[0].startedAt < sessions[1].startedAt ? sessions[1] : sessions[0];
        EXPECT_LE(first.endedAt, sleptAt);
        EXPECT_GE(second.startedAt.addingSeconds(90), wokeAt);
        EXPECT_EQ(second.startReason, SessionBoundary::Reason::sleep);
        EXPECT_NEAR(second.sleepSecondsBefore, 40 * 60, 200);
        EXPECT_GT(first.measuredSeconds, 2.5 * 3600 * 0.5);
        EXPECT_GT(first.startChargePercent, first.endChargePercent);
        EXPECT_EQ(first.osVersion, PipelineService::osVersion());
        for (const auto* s : {&first, &second}) {
            ASSERT_TRUE(s->topAppName) << s->id;
            EXPECT_EQ(*s->topAppName, "Editor") << s->id;
            ASSERT_FALSE(s->topApps.empty()) << s->id;
            EXPECT_GT(s->topApps[0].share, 0.3) << s->id;
        }

        // One charge summary for the hour on mains.
        const auto charges = database->chargeSummaries(std::nullopt);
        ASSERT_EQ(charges.size(), 1u);
        EXPECT_LE(std::abs(charges[0].startedAt.secondsSince(pluggedAt)), 12.0);
        EXPECT_GE(charges[0].endedAt.secondsSince(pluggedAt), 60 * 60 - 100.0);
        EXPECT_GT(charges[0].endChargePercent, charges[0].startChargePercent);
        EXPECT_EQ(charges[0].adapterWatts, 65);
    }
    std::filesystem::remove_all(dir);
}

// An hour of measuring on battery, with the battery references, the floor's
// anchors and the regression all changing: the defaults file is written a few
// times, not after every change, and what changed since reaches it on flush.
TEST(EndToEnd, AnHourOfMeasuringWritesTheDefaultsFileAFewTimes) {
    char tmpl[] = "/tmp/vantorel-defaults-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const auto file = dir / "preferences.json";
    {
        fakes::Machine m(file);
        ScriptedLaptop laptop(m.clock, &m.prefs);
        m.batteryProvider = laptop.battery.get();
        m.usageProvider = laptop.usage.get();
        std::size_t changes = 0;
        const auto counting = m.prefs.observe([&](const std::string&) { ++changes; });
        auto pipeline = m.makePipeline();
        pipeline->start();
        awake(m, laptop, 60 * 60);
        // Every change used to be a write of its own.
        EXPECT_GT(changes, 100u);
        EXPECT_LE(m.prefsFile->writeCount(), 8u);
        RecordProperty("changes", static_cast<int>(changes));
        RecordProperty("writes", static_cast<int>(m.prefsFile->writeCount()));
        for (const char* key : {FloorEstimator::defaultsKey, FloorRegressionStore::defaultsKey,
                                BatteryProvider::lastRemainingKey})
            EXPECT_TRUE(m.prefs.contains(key)) << key;

        // Going to sleep: everything the loop has changed since the last write reaches the file.
        awake(m, laptop, 60);
        ASSERT_TRUE(m.prefs.flush());
        const FilePreferences reread(file);
        EXPECT_EQ(reread.getJson(FloorEstimator::defaultsKey), m.prefs.getJson(FloorEstimator::defaultsKey));
        EXPECT_EQ(reread.getBytes(FloorRegressionStore::defaultsKey),
                  m.prefs.getBytes(FloorRegressionStore::defaultsKey));
        EXPECT_EQ(reread.getDouble(BatteryProvider::lastRemainingKey),
                  m.prefs.getDouble(BatteryProvider::lastRemainingKey));
        EXPECT_EQ(reread.getInstant(BatteryProvider::savedAtKey), m.prefs.getInstant(BatteryProvider::savedAtKey));
        pipeline->stop();
    }
    std::filesystem::remove_all(dir);
}

// A pack drained at a constant 15 W, read through the real power-supply
// reader by the real loop at each sampling interval the policy uses: every
// stored window holds 15 W, and so does the popover's list made from them.
// Samples every 20 s once filled windows of 90 s with 100 s of energy.
TEST(EndToEnd, AConstantDrainGivesEveryWindowItsWattsAtEverySamplingInterval) {
    constexpr double drain = 15;
    for (const double interval : {9.0, 18.0, 27.0}) {
        SCOPED_TRACE(std::to_string(interval) + " s sampling");
        fakes::Machine m;
        vantorel::testing::ScriptedPowerSupplyTree tree;
        tree.write("AC/type", "Mains");
        tree.write("AC/online", "0");
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"type", "Battery"},
                                          {"present", "1"},
                                          {"status", "Discharging"},
                                          {"energy_full", "60000000"},
                                          {"energy_full_design", "62000000"},
                                          {"voltage_min_design", "11400000"}})
            tree.write(std::string("BAT0/") + name, value);
        tree.micro("BAT0/power_now", drain);
        tree.micro("BAT0/voltage_now", 12);
        tree.write("BAT0/capacity", "80");
        double remainingWh = 48;
        const auto publish = [&] { tree.micro("BAT0/energy_now", remainingWh); };
        publish();
        SysfsPowerSupply sysfs(tree.root(), 0ms, m.clock);
        MemoryPreferences defaults;
        BatteryProvider battery(defaults, sysfs, sysfs, m.clock, EnergyModeProvider("/nonexistent"));
        FixedIntervalPolicy policy(interval);
        m.batteryProvider = &battery;
        m.samplingPolicy = &policy;
        m.usage.watts = 6;
        auto pipeline = m.makePipeline();
        pipeline->start();
        // The boundaries fall at the same places every 180 s: ten minutes see them all.
        for (int i = 0; i < 10 * 6; ++i) {
            remainingWh -= drain * 10 / 3600;
            publish();
            m.run(10);
        }
        pipeline->stop();

        std::vector<EnergyWindow> windows;
        for (const auto& [id, row] : m.memoryStore.windows)
            if (row.completed) windows.push_back(row.window);
        ASSERT_GE(windows.size(), 5u);
        for (const auto& w : windows) {
            EXPECT_NEAR(w.avgWatts, drain, 0.1) << w.id << " over " << w.durationSeconds << " s";
            if (&w != &windows.front()) {
                EXPECT_DOUBLE_EQ(w.durationSeconds, 90) << w.id;
            }
        }

        // The popover's list over the same windows: what it prints adds up to 15.0 W.
        const ConsumptionModelBuilder builder({.aggregation = m.aggregation,
                                               .liveBattery = m.live,
                                               .hiddenApps = HiddenAppsStore(defaults)});
        const auto consumption = builder.makeConsumptionModel(windows, 2);
        ASSERT_FALSE(consumption.kind.isListEmpty());
        EXPECT_NEAR(consumption.machineWatts(), drain, 0.1);
        const auto shown = PopoverBreakdown::battery(consumption, std::nullopt);
        EXPECT_EQ(PopoverBreakdown::rounded(shown.scale, shown.poolWatts) + shown.restWatts, 15.0);
    }
}
