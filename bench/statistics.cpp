#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAbstractButton>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/store/RecordTable.h"
#include "core/store/WriteContext.h"
#include "core/support/Log.h"
#include "core/support/Preferences.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/HistoryTab.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/stats/StatsWindow.h"

using namespace vantorel;

namespace {

const Instant kNow = Instant::fromSeconds(1'740'830'400); // 2025-03-01T12:00:00Z
constexpr int kApplications = 20;
constexpr int kProcessesPerWindow = 100;

ProcessEnergy process(int k, int window) {
    const int a = k % kApplications;
    ProcessEnergy p;
    p.pid = 2'000 + k;
    p.ppid = k < kApplications ? 1 : 2'000 + a;
    p.path = "/opt/application" + std::to_string(a) + "/bin/" +
             (k < kApplications ? "main" : "helper-" + std::to_string(k));
    if (k < kApplications) p.bundleID = "org.example.Application" + std::to_string(a);
    else p.ownerPath = "/opt/application" + std::to_string(a);
    p.energyWh = (1 + (k * 7 + window * 13) % 97) * 2e-6;
    p.gpuWh = k < kApplications && k % 4 == 0 ? 3e-5 : 0;
    return p;
}

// Two days of back-to-back windows in two battery sessions, one a day.
EnergyWindow window(int i) {
    EnergyWindow w;
    w.timestamp = kNow.addingSeconds(-90.0 * (1920 - i));
    w.id = w.timestamp.identifier();
    w.durationSeconds = 90;
    w.avgWatts = 9 + (i % 10) * 0.3;
    w.totalEnergyWh = w.avgWatts * 90 / 3600;
    w.baselineWattsMean = 5.5;
    w.isMeasurementValid = w.isCompleted = w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.06;
    w.unattributedManagedEnergyWh = 0.02;
    w.gpuManagedEnergyWh = 0.015;
    w.cpuUnattributedManagedEnergyWh = 0.01;
    w.firstChargePercent = 100 - (i % 960) * 0.09;
    w.lastChargePercent = w.firstChargePercent - 0.09;
    w.sessionStartedAt = kNow.addingSeconds(-90.0 * (1920 - (i / 960) * 960));
    for (int k = 0; k < kProcessesPerWindow; ++k) w.processEnergyList.push_back(process(k, i));
    return w;
}

// A year of sessions (three a day, with their applications) and charges.
void fillYear(AppDatabase& db) {
    db.queue().write([&](WriteContext& ctx) {
        for (int day = 365; day > 0; --day) {
            const Instant dayStart = kNow.addingSeconds(-86'400.0 * day);
            for (int s = 0; s < 3; ++s) {
                SessionSummary summary;
                summary.startedAt = dayStart.addingSeconds(3600.0 * (1 + 6 * s));
                summary.endedAt = summary.startedAt.addingSeconds(3 * 3600.0);
                summary.id = summary.startedAt.identifier();
                summary.energyWh = 30;
                summary.measuredSeconds = 10'000;
                summary.startChargePercent = 90;
                summary.endChargePercent = 60;
                for (int a = 0; a < 5; ++a)
                    summary.topApps.push_back(SessionApp{"Application " + std::to_string((day + a) % kApplications),
                                                         std::nullopt, 0.1});
                // The journal draws the first three applications' icons.
                for (int a = 0; a < 3; ++a)
                    summary.topAppPaths.push_back("/usr/share/applications/org.example.Application" +
                                                  std::to_string((day + a) % kApplications) + ".desktop");
                summary.topAppName = summary.topApps.front().name;
                RecordTable::save(ctx.db, summary);
            }
            ChargeSummary c;
            c.startedAt = dayStart.addingSeconds(20 * 3600.0);
            c.endedAt = c.startedAt.addingSeconds(3600);
            c.id = c.startedAt.identifier();
            RecordTable::save(ctx.db, c);
        }
        for (int i = 0; i < 1920; ++i) RecordTable::save(ctx.db, window(i));
        for (const char* t : {"energyWindow", "sessionSummary", "chargeSummary"}) ctx.markChanged(t);
    });
}

struct Setup {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("vantorel-bench-statistics-" + std::to_string(getpid()));
    ManualClock clock{kNow};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db;
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    LiveBatteryService battery;
    FloorRegressionStore floors{prefs};
    FixtureApplicationScopes session;
    FixtureProcessProbe probe;
    std::unique_ptr<ConsumptionModelBuilder> builder;
    SerialQueue queue{"predictionsQueue"};
    SerialQueueExecutor onQueue{queue};
    ManualExecutor main;
    std::unique_ptr<StatsModel> stats;
    std::unique_ptr<StatsNavigation> navigation;
    std::unique_ptr<JournalModel> journal;

    Setup() {
        setLogLevel(spdlog::level::off);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        db = AppDatabase::makeShared(dir / "vantorel.sqlite", prefs, clock, {});
        fillYear(*db);
        for (int a = 0; a < kApplications; ++a)
            session.applications.push_back({2'000 + a, "org.example.Application" + std::to_string(a),
                                            "/usr/share/applications/org.example.Application" +
                                                std::to_string(a) + ".desktop"});
        builder = std::make_unique<ConsumptionModelBuilder>(ConsumptionModelBuilder::Dependencies{
            .aggregation = aggregation,
            .liveBattery = battery,
            .hiddenApps = HiddenAppsStore(prefs),
            .floorRegression = &floors,
            .displayState = [] { return DisplayState{}; },
            .applications = &session,
            .probe = &probe,
        });
        StatsModel::Hooks hooks;
        hooks.refreshJournal = [this] { journal->refreshJournal(); };
        stats = std::make_unique<StatsModel>(
            *db, onQueue, main, clock,
            [this](const WindowList& windows, int minWindows) {
                return builder->makeConsumptionModel(windows.toVector(), minWindows);
            },
            hooks);
        navigation = std::make_unique<StatsNavigation>(*stats, nullptr);
        journal = std::make_unique<JournalModel>(*db, onQueue, main, clock, *stats, *navigation,
                                                 dir / "vantorel.sqlite");
        (void)db->completedWindows(kNow.addingSeconds(-172'800)); // the loop keeps the cache warm
    }
    ~Setup() {
        queue.sync([] {});
        journal.reset();
        navigation.reset();
        stats.reset();
        db.reset();
        std::filesystem::remove_all(dir);
    }
};

} // namespace

// The statistics refresh of an open window without a tracked session: two
// days of windows (1,920 of 100 processes) into buckets, the scope's
// consumption list and the day's charge curve, then the journal over a year
// of sessions (1,095) and charges. The time is the queue's work, off the
// main thread; the main thread only posts and later applies.
static void BM_StatisticsRefreshYearOfSessionsTwoDaysOfWindows(benchmark::State& state) {
    Setup s;
    double mainMs = 0, queueCpuMs = 0;
    // The queue thread's own CPU time, apart from waiting for a core on a busy machine.
    auto threadCpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        double cpuStart = 0;
        s.onQueue.post([&] { cpuStart = threadCpuMs(); });
        const auto t0 = std::chrono::steady_clock::now();
        s.stats->refreshStats();
        const auto t1 = std::chrono::steady_clock::now();
        s.queue.sync([&] { queueCpuMs += threadCpuMs() - cpuStart; });
        const auto t2 = std::chrono::steady_clock::now();
        s.main.drain();
        const auto t3 = std::chrono::steady_clock::now();
        mainMs += std::chrono::duration<double, std::milli>((t1 - t0) + (t3 - t2)).count();
    }
    if (s.stats->statsBuckets().get().empty() || s.journal->sessions().get().size() != 1095)
        state.SkipWithError("the refresh did not publish");
    state.counters["main_ms"] = benchmark::Counter(mainMs / static_cast<double>(state.iterations()));
    state.counters["queue_cpu_ms"] = benchmark::Counter(queueCpuMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StatisticsRefreshYearOfSessionsTwoDaysOfWindows)->Unit(benchmark::kMillisecond)->UseRealTime();


// The statistics window on that store once the refresh has published: the
// window built, handed the snapshot and painted whole, on the session tab
// (argument 0) and on the history tab over all time (argument 1). Budget:
// under 100 ms from data ready to first paint.
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_statistics";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

StatsSnapshot snapshotOf(Setup& s) {
    StatsSnapshot snapshot;
    snapshot.now = kNow;
    snapshot.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 240, .dischargeWatts = 9});
    snapshot.statsConsumption = s.stats->statsConsumption().get();
    snapshot.sessions = s.journal->sessions().get();
    snapshot.sessionsSince = s.journal->sessionsSince().get();
    snapshot.charges = s.journal->chargeSummaries().get();
    return snapshot;
}

} // namespace

static void BM_StatsWindowFirstPaint(benchmark::State& state) {
    app();
    Setup s;
    s.stats->refreshStats();
    s.queue.sync([] {});
    s.main.drain();
    s.queue.sync([] {});
    s.main.drain();
    const auto snapshot = snapshotOf(s);
    if (snapshot.sessions.size() != 1095 || !snapshot.statsConsumption) state.SkipWithError("no data");
    s.navigation->statsPeriod().set(StatsPeriod{StatsPeriod::allTime});
    s.navigation->statsTab().set(StatsTab{state.range(0) == 0 ? StatsTab::session : StatsTab::history});
    QImage image(QSize(720, 800), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        StatsWindow window(*s.navigation);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.setSnapshot(snapshot);
        window.resize(720, 800);
        window.show();
        image.fill(Qt::transparent);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StatsWindowFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolling the expanded journal of a year (1,095 sessions and their gaps):
// each iteration paints one 800-point screen of rows never painted before,
// formatting included. Budget: under 16 ms a screen for 60 frames a second.
static void BM_StatsJournalScreenPaint(benchmark::State& state) {
    app();
    Setup s;
    s.journal->refreshJournal();
    s.queue.sync([] {});
    s.main.drain();
    const auto sessions = s.journal->sessions().get();
    const auto journal = HistoryTab::journal(sessions, true, {});
    JournalListView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setJournal(journal, {}, std::nullopt, kNow);
    view.resize(688, view.sizeHint().height());
    view.show();
    const int screen = 800;
    QImage image(QSize(688, screen), QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (top + screen > view.height()) {
            top = 0;
            view.setJournal(journal, {}, std::nullopt, kNow); // forget the formatted rows
        }
        image.fill(Qt::transparent);
        state.ResumeTiming();
        view.render(&image, QPoint(), QRegion(0, top, 688, screen));
        benchmark::DoNotOptimize(image.constBits());
        top += screen;
    }
    state.counters["rows"] = view.rowCount();
}
BENCHMARK(BM_StatsJournalScreenPaint)->Unit(benchmark::kMillisecond);

// The history tab open over all time with its journal expanded (1,095
// sessions and their gaps), a snapshot arriving as one does every ten
// seconds: a new clock value and a new draw. Counted: the main thread's CPU
// time to copy the snapshot in, apply it to the page on screen and lay out
// what moved. Budget: under 4 ms an update.
namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The window on the expanded all-time journal, shown and laid out.
struct OpenJournal {
    Setup s;
    StatsSnapshot snapshot;
    std::unique_ptr<StatsWindow> window;

    OpenJournal() {
        app();
        s.journal->refreshJournal();
        s.queue.sync([] {});
        s.main.drain();
        snapshot = snapshotOf(s);
        s.navigation->statsPeriod().set(StatsPeriod{StatsPeriod::allTime});
        s.navigation->statsTab().set(StatsTab{StatsTab::history});
        window = std::make_unique<StatsWindow>(*s.navigation);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->setSnapshot(snapshot);
        window->resize(720, 800);
        window->show();
        if (auto* link = window->page()->findChild<QAbstractButton*>("journal-link")) link->click();
        QApplication::processEvents();
    }
    JournalListView* journal() const { return window->page()->findChild<JournalListView*>("journal"); }
};

} // namespace

static void BM_StatsSnapshotOnExpandedJournal(benchmark::State& state) {
    OpenJournal open;
    auto* journal = open.journal();
    if (!journal || journal->rowCount() < 2000) state.SkipWithError("the journal is not expanded");
    double cpuMs = 0;
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        const double start = threadCpuMs();
        // The copy stands for the host's read of the model into a snapshot.
        StatsSnapshot next = open.snapshot;
        next.now = kNow.addingSeconds(10.0 * tick);
        next.header =
            HeaderViewModel::onBattery({.timeToEmptyMinutes = 240.0 - tick % 7, .dischargeWatts = 9.0 + tick % 3});
        open.window->setSnapshot(std::move(next));
        QApplication::processEvents();
        cpuMs += threadCpuMs() - start;
    }
    if (open.journal() != journal) state.SkipWithError("the journal was built anew");
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs / static_cast<double>(state.iterations()));
    state.counters["rows"] = journal ? journal->rowCount() : 0;
}
BENCHMARK(BM_StatsSnapshotOnExpandedJournal)->Unit(benchmark::kMillisecond);

// Scrolling that journal in the window: each frame moves the page by a wheel
// step (40 points) and paints the window's viewport, rows never painted
// before included. Budget: under 8 ms a frame.
static void BM_StatsJournalScrollFrame(benchmark::State& state) {
    OpenJournal open;
    auto* bar = open.window->scrollArea()->verticalScrollBar();
    QWidget* viewport = open.window->scrollArea()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    double cpuMs = 0;
    for (auto _ : state) {
        if (bar->value() + 40 > bar->maximum()) bar->setValue(0);
        const double start = threadCpuMs();
        bar->setValue(bar->value() + 40);
        viewport->render(&image);
        cpuMs += threadCpuMs() - start;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StatsJournalScrollFrame)->Unit(benchmark::kMillisecond);
