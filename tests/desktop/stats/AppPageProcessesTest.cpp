/*
 * Checks that the statistics window's app page lists each process of a group. Twenty windows are
 * fed through ConsumptionModelBuilder, and in each one three compressor processes run beside an
 * editor. The window is opened on the compressor group's page. By role, the composition list shows
 * one row counting "3 processes". Moving the grouping picker to by process gives three rows,
 * ordered by energy, each with its PID and its share of the program.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "core/design/ShareFormatter.h"
#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Preferences.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::utc;
using vantorel::testing::ensureApp;

const Instant kNow = utc("2025-03-12T12:00:00Z");

// Half an hour of windows in which one program ran as three processes (one
// path, three pids, each busier than the last) beside an editor.
std::vector<EnergyWindow> windows() {
    std::vector<EnergyWindow> out;
    // Window i starts 90 × (20 − i) seconds before kNow: the first at 1800 s before, the last at
    // 90 s before, each 90 s long.
    for (int i = 0; i < 20; ++i) {
        std::vector<ProcessEnergy> processes;
        for (int k = 0; k < 3; ++k) {
            ProcessEnergy p;
            p.pid = 5001 + k;
            // All three share one parent and one path, which makes them one program.
            p.ppid = 5000;
            p.path = "/usr/bin/compressor";
            // The energies are 0.01, 0.02 and 0.03 Wh for pids 5001, 5002 and 5003, so each window
            // gives the program 0.06 Wh.
            p.energyWh = 0.01 * (k + 1);
            processes.push_back(p);
        }
        auto editor = stats_test::process("org.example.Editor", 0.02);
        editor.pid = 4100;
        processes.push_back(editor);
        auto w = stats_test::window(kNow.addingSeconds(-90.0 * (20 - i)), 0.5, 90, std::move(processes));
        w.isMeasurementValid = true;
        out.push_back(std::move(w));
    }
    return out;
}

struct AppPageProcessesTest : ::testing::Test {
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
    ManualClock clock{kNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    MemoryPreferences prefs;
    EnergyAggregationService aggregation{std::make_shared<EnergyImpactGroupingService>(),
                                         [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                             return true;
                                         }};
    LiveBatteryService battery;
    FixtureApplicationScopes scopes;
    FixtureProcessProbe probe;
    ConsumptionModelBuilder builder{{.aggregation = aggregation,
                                     .liveBattery = battery,
                                     .hiddenApps = HiddenAppsStore(prefs),
                                     .applications = &scopes,
                                     .probe = &probe}};
    // Neither executor is drained in this test.
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};

    void SetUp() override { ensureApp(); }
};

DSWindowListView* composition(StatsWindow& window) {
    return window.page()->findChild<DSWindowListView*>(QStringLiteral("composition"));
}

// The page lists every process of the group, not one per program: three
// processes of one program are three rows with their PIDs.
TEST_F(AppPageProcessesTest, ListsEveryProcessOfTheGroup) {
    // The probe reports each compressor pid as delivered.
    for (const auto p : {5001, 5002, 5003}) probe.processes[p] = ProcessProbe::Result::delivered;
    const auto consumption = builder.makeConsumptionModel(windows(), 2);
    const ConsumptionViewModel::Group* compressor = nullptr;
    for (const auto& g : consumption.groupList())
        if (g.name == "compressor") compressor = &g;
    ASSERT_NE(compressor, nullptr);

    StatsWindow window(navigation);
    StatsSnapshot snapshot;
    snapshot.now = kNow;
    snapshot.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 240, .dischargeWatts = 20});
    snapshot.consumption = consumption;
    window.setSnapshot(snapshot);
    window.show();
    // Selecting the group's id routes the window to "app:" followed by that id.
    navigation.setSelectedAppID(compressor->id);
    ASSERT_EQ(window.routeID(), "app:" + compressor->id);

    // By part: one role of three processes, and the header counts them.
    auto* roles = composition(window);
    ASSERT_NE(roles, nullptr);
    ASSERT_EQ(roles->count(), 1);
    auto* role = static_cast<DSWindowRowView*>(roles->row(0));
    ASSERT_NE(role->subtitle(), nullptr);
    EXPECT_EQ(role->subtitle()->text().toStdString(), "3 processes");
    bool headerCounts = false;
    for (auto* label : window.page()->findChildren<DSLabel*>())
        headerCounts = headerCounts || label->text() == QStringLiteral("3 processes");
    EXPECT_TRUE(headerCounts);

    // By process: a row each, largest first, with its PID and its share of the program.
    auto* picker = window.page()->findChild<DSInlineSegmented*>(QStringLiteral("grouping"));
    ASSERT_NE(picker, nullptr);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The Right key moves the picker from its first segment (by part) to by process, and the
    // composition list is rebuilt.
    QApplication::sendEvent(picker, &right);
    auto* list = composition(window);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // Largest first: 5003 with 0.03 Wh comes before 5002 and 5001.
    const char* pids[] = {"PID 5003", "PID 5002", "PID 5001"};
    // Each share is the process's energy over the program's: 0.03/0.06 = 3/6, 0.02/0.06 = 2/6,
    // 0.01/0.06 = 1/6.
    const double shares[] = {3.0 / 6, 2.0 / 6, 1.0 / 6};
    for (int i = 0; i < 3; ++i) {
        auto* row = static_cast<DSWindowRowView*>(list->row(i));
        EXPECT_EQ(row->title()->text().toStdString(), "compressor") << i;
        ASSERT_NE(row->subtitle(), nullptr) << i;
        EXPECT_EQ(row->subtitle()->text().toStdString(), pids[i]);
        // The row's value must match the number ShareFormatter produces for that share.
        EXPECT_EQ(row->row().value, ShareFormatter::parts(shares[i]).number) << i;
    }
}

} // namespace
} // namespace vantorel
