/*
 * Fills an on-disk store with a year of session and charge summaries plus two days of energy
 * windows, runs the real stats and journal models over it, and drives a StatsWindow through each
 * route to check that every page is painted at once. The fixture builds the consumption builder,
 * StatsModel, StatsNavigation and JournalModel in that order, and the StatsModel hook and the
 * journal refer to each other through fixture members. SetUp refreshes the stats and settles both
 * executors before any test reads model values. snapshot() copies those values together with a
 * fixed sleep log, and drawnPixels grabs the page over the viewport and counts the pixels that
 * differ from the background.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/FloorRegressionStore.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/RecordTable.h"
#include "core/store/StoreTestSupport.h"
#include "core/store/WriteContext.h"
#include "core/support/Preferences.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::utc;
using vantorel::testing::ensureApp;

// Fixed instant for the clock; every window, session and charge is placed back from it.
const Instant kStoreNow = utc("2025-03-12T12:00:00Z");
constexpr int kApplications = 6;

// Two days of 90-second windows, each with a few applications' processes.
EnergyWindow window(int i) {
    EnergyWindow w;
    // Window i lies 90 × (1920 − i) seconds before now, so i = 0 is 172,800 s (two days) back and
    // i = 1919 is 90 s back.
    w.timestamp = kStoreNow.addingSeconds(-90.0 * (1920 - i));
    w.id = w.timestamp.identifier();
    w.durationSeconds = 90;
    // Power cycles through 9.0, 9.3 … 11.7 W, repeating every ten windows.
    w.avgWatts = 9 + (i % 10) * 0.3;
    // Energy of one 90-second window at avgWatts, e.g. 9 W × 90 / 3600 = 0.225 Wh.
    w.totalEnergyWh = w.avgWatts * 90 / 3600;
    w.baselineWattsMean = 5.5;
    w.isMeasurementValid = w.isCompleted = w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.06;
    // Charge falls 0.09 points per window and restarts at 100 every 960 windows (one day of 90 s),
    // so i = 959 reads 13.69%.
    w.firstChargePercent = 100 - (i % 960) * 0.09;
    w.lastChargePercent = w.firstChargePercent - 0.09;
    // (i / 960) * 960 rounds i down to 0 or 960, so the first day's windows share a session start
    // 48 h back and the second day's a start 24 h back.
    w.sessionStartedAt = kStoreNow.addingSeconds(-90.0 * (1920 - (i / 960) * 960));
    for (int a = 0; a < kApplications; ++a) {
        ProcessEnergy p;
        p.pid = 2'000 + a;
        p.ppid = 1;
        p.path = "/opt/application" + std::to_string(a) + "/bin/main";
        p.bundleID = "org.example.Application" + std::to_string(a);
        // Each process gets between 1 and 97 units of 4e-5 Wh, varied by application and window so
        // the ranking shifts.
        p.energyWh = (1 + (a * 7 + i * 13) % 97) * 4e-5;
        w.processEnergyList.push_back(p);
    }
    return w;
}

// A year of sessions, two a day with the night between them slept, and a
// day's charge; two days of windows; the sleep log of the last night.
void fill(AppDatabase& db) {
    // Every record is saved inside this single write closure.
    db.queue().write([&](WriteContext& ctx) {
        for (int day = 365; day > 0; --day) {
            // Noon minus a whole number of days minus 12 h is midnight UTC, so day 365 starts at
            // 2024-03-12T00:00Z; 365 days of two sessions give the 730 sessions the test asserts.
            const Instant dayStart = kStoreNow.addingSeconds(-86'400.0 * day - 12 * 3600.0);
            for (int s = 0; s < 2; ++s) {
                SessionSummary summary;
                // Sessions run 08:00–11:00 and 14:00–17:00, leaving the evening and night as a
                // gap.
                summary.startedAt = dayStart.addingSeconds(3600.0 * (8 + 6 * s));
                summary.endedAt = summary.startedAt.addingSeconds(3 * 3600.0);
                summary.id = summary.startedAt.identifier();
                summary.energyWh = 27;
                summary.measuredSeconds = 10'000;
                summary.startChargePercent = 90;
                summary.endChargePercent = 60;
                summary.powerProfile = {8, 9.5, 0, 11, 7};
                summary.topAppName = "Application " + std::to_string(day % kApplications);
                // Three top apps with consecutive indices modulo kApplications, starting from the
                // day's top app.
                for (int a = 0; a < 3; ++a)
                    summary.topApps.push_back(
                        SessionApp{"Application " + std::to_string((day + a) % kApplications), std::nullopt, 0.2});
                summary.baselineShare = 0.3;
                RecordTable::save(ctx.db, summary);
            }
            ChargeSummary c;
            // One hour of charge at 20:00 each day, after both sessions have ended.
            c.startedAt = dayStart.addingSeconds(20 * 3600.0);
            c.endedAt = c.startedAt.addingSeconds(3600);
            c.id = c.startedAt.identifier();
            RecordTable::save(ctx.db, c);
        }
        for (int i = 0; i < 1920; ++i) RecordTable::save(ctx.db, window(i));
        // Marks each of the three tables written above as changed within the same write.
        for (const char* t : {"energyWindow", "sessionSummary", "chargeSummary"}) ctx.markChanged(t);
    });
}

// The page itself has something drawn on it where the scroll view shows it
// (not the fading picture of the page before): offscreen, more than a few
// pixels unlike the background.
int drawnPixels(StatsWindow& window) {
    QWidget* viewport = window.scrollArea()->viewport();
    // Grabs only the viewport-sized rectangle from the page's origin, so it measures what the
    // scroll view shows at the top.
    const QImage image =
        window.page()->grab(QRect(QPoint(0, 0), viewport->size())).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = viewport->palette().color(QPalette::Window).rgb();
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++drawn;
    return drawn;
}

// Members are initialised in declaration order, so dir, prefs and clock exist before the database
// is opened on them.
struct StatsWindowStoreTest : ::testing::Test {
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
    test::ScratchDir dir;
    ManualClock clock{kStoreNow};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db = AppDatabase::makeShared(dir.file("vantorel.sqlite"), prefs, clock, {});
    // The second argument is a predicate that accepts every input by returning true.
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    LiveBatteryService battery;
    FloorRegressionStore floors{prefs};
    FixtureApplicationScopes scopes;
    FixtureProcessProbe probe;
    std::unique_ptr<ConsumptionModelBuilder> builder;
    // Manual executors run nothing until settled, so each refresh needs an explicit settle.
    ManualExecutor queue, main;
    std::unique_ptr<StatsModel> stats;
    std::unique_ptr<StatsNavigation> navigation;
    std::unique_ptr<JournalModel> journal;

    void SetUp() override {
        ensureApp();
        fill(*db);
        builder = std::make_unique<ConsumptionModelBuilder>(ConsumptionModelBuilder::Dependencies{
            .aggregation = aggregation,
            .liveBattery = battery,
            .hiddenApps = HiddenAppsStore(prefs),
            .floorRegression = &floors,
            .displayState = [] { return DisplayState{}; },
            .applications = &scopes,
            .probe = &probe,
        });
        StatsModel::Hooks hooks;
        // journal is created only below; the hook dereferences whatever the member holds at the
        // time it runs.
        hooks.refreshJournal = [this] { journal->refreshJournal(); };
        stats = std::make_unique<StatsModel>(
            *db, queue, main, clock,
            [this](const WindowList& windows, int minWindows) {
                return builder->makeConsumptionModel(windows.toVector(), minWindows);
            },
            hooks);
        navigation = std::make_unique<StatsNavigation>(*stats, nullptr);
        journal = std::make_unique<JournalModel>(*db, queue, main, clock, *stats, *navigation,
                                                 dir.file("vantorel.sqlite"));
        stats->refreshStats();
        // Runs the work queued by the refresh on both executors so the stats values are filled
        // before any test reads them.
        stats_test::settle(queue, main);
    }

    StatsSnapshot snapshot() {
        StatsSnapshot s;
        s.now = kStoreNow;
        s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 240, .dischargeWatts = 9});
        s.statsConsumption = stats->statsConsumption().get();
        s.sessions = journal->sessions().get();
        s.sessionsSince = journal->sessionsSince().get();
        s.charges = journal->chargeSummaries().get();
        // The last night: asleep from ten, one wake-up on the network at three.
        const Instant night = utc("2025-03-10T22:00:00Z");
        s.sleepEpisodes = {
            SleepEpisode::make(night, SleepEpisode::Kind::sleep, 5 * 3600.0, 58, true,
                               SleepEpisode::WakeReason::other, std::nullopt),
            SleepEpisode::make(night.addingSeconds(5 * 3600.0), SleepEpisode::Kind::darkWake, 40.0, 58, true,
                               SleepEpisode::WakeReason::network, std::nullopt),
            SleepEpisode::make(night.addingSeconds(5 * 3600.0 + 40), SleepEpisode::Kind::sleep, 4 * 3600.0, 57,
                               true, SleepEpisode::WakeReason::other, std::nullopt),
        };
        return s;
    }
};

TEST_F(StatsWindowStoreTest, EveryRouteOfAYearOnDiskHasContentTheMomentItIsShown) {
    const auto data = snapshot();
    ASSERT_EQ(data.sessions.size(), 730u);
    ASSERT_TRUE(data.statsConsumption);
    // The two days of windows are what fill the session tab's group list.
    ASSERT_FALSE(data.statsConsumption->asPeriod().groups.empty()) << "two days of windows make the session tab's list";

    StatsWindow window(*navigation);
    // Renders offscreen while the widget still counts as shown, so grabs and layout behave as on
    // screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setSnapshot(data);
    window.resize(720, 800);
    window.show();
    QApplication::processEvents();

    std::vector<std::string> seen;
    // Checked straight after each write, before any event runs: the first frame already shows the page.
    auto expectContent = [&](const std::string& route) {
        EXPECT_EQ(window.routeID(), route);
        seen.push_back(window.routeID());
        ASSERT_TRUE(window.page());
        // The 2000-pixel threshold rules out a page that only has a few stray marks.
        EXPECT_GT(window.page()->sizeHint().height(), 0) << route;
        EXPECT_GT(drawnPixels(window), 2000) << route << " is blank";
    };

    expectContent("tab:session");
    // The first group's id gives a route that is known to exist in the data.
    const auto group = data.statsConsumption->asPeriod().groups.front();
    navigation->setSelectedAppID(group.id);
    expectContent("app:" + group.id);
    navigation->selectedAppID().set(std::nullopt);
    expectContent("tab:session");

    window.chooseTab({StatsTab::history});
    expectContent("tab:history");
    // Changing the period keeps the same route, and the page must still be drawn for it.
    navigation->statsPeriod().set(StatsPeriod{StatsPeriod::allTime});
    expectContent("tab:history");

    // The journal's rows lead to a night and to a session, as a click would.
    auto* rows = window.page()->findChild<JournalListView*>("journal");
    ASSERT_TRUE(rows);
    int nightRow = -1, sessionRow = -1;
    for (int i = 0; i < rows->rowCount(); ++i) {
        // Picks the first gap row that opens a night and the first session row.
        if (rows->entry(i).gap() && rows->row(i).opens && nightRow < 0) nightRow = i;
        if (rows->entry(i).session() && sessionRow < 0) sessionRow = i;
    }
    ASSERT_GE(nightRow, 0) << "the slept night opens";
    ASSERT_GE(sessionRow, 0);
    const auto sessionID = rows->entry(sessionRow).session()->id;
    rows->activate(nightRow);
    // The route names the gap's start, the end of the 14:00–17:00 session on 10 March, not the
    // 22:00 sleep start.
    expectContent("night:2025-03-10T17:00:00Z");
    navigation->setSelectedNight(std::nullopt);
    expectContent("tab:history");

    // The journal view is looked up again rather than reusing the pointer taken before the
    // navigation.
    rows = window.page()->findChild<JournalListView*>("journal");
    ASSERT_TRUE(rows);
    rows->activate(sessionRow);
    expectContent("session:" + sessionID);
    navigation->selectedSessionID().set(std::nullopt);

    navigation->selectedPeriodAppName().set(data.sessions.front().topApps.front().name);
    expectContent("period:" + data.sessions.front().topApps.front().name);
    navigation->selectedPeriodAppName().set(std::nullopt);

    window.chooseTab({StatsTab::battery});
    EXPECT_EQ(window.routeID(), "tab:battery");
    // Nine expectContent calls ran; the battery tab only has its route checked.
    EXPECT_EQ(seen.size(), 9u);
}

} // namespace
} // namespace vantorel
