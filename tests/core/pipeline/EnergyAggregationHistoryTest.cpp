#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "AggregationTestSupport.h"
#include "core/text/Strings.h"

using namespace vantorel;
using namespace vantorel::testing_aggregation;

namespace {
bool alwaysRunning(const std::vector<std::string>&, const std::vector<std::int32_t>&) { return true; }

struct History : ::testing::Test {
    std::shared_ptr<RecordingGrouping> grouping = std::make_shared<RecordingGrouping>();
    EnergyAggregationService service{grouping, alwaysRunning};

    static const GroupHistoricalImpact* row(const std::vector<GroupHistoricalImpact>& rows, const std::string& key) {
        for (const auto& r : rows)
            if (r.key == key) return &r;
        return nullptr;
    }
};

// Five 10 W windows (floor 5 W, pool 0.125 Wh each), an editor drawing 0.05 Wh
// of pool energy per window and a system daemon 0.01 Wh; 50 Wh left.
std::vector<EnergyWindow> fiveWindows() {
    std::vector<EnergyWindow> ws;
    for (int i = 0; i < 5; ++i) {
        EnergyWindow w = window(i);
        w.lastRemainingWh = 50;
        w.processEnergyList = {process("com.example.editor", 100 + i, 0.1),
                               process("/usr/sbin/daemon", 7, 0.02, 0, true)};
        ws.push_back(w);
    }
    return ws;
}

// Mean watts and band of a constant draw over n windows (deviation raised to 0.68 of the mean).
double lowOf(double watts, int n) { return watts - 0.68 * watts / std::sqrt(n); }
double highOf(double watts, int n) { return watts + 0.68 * watts / std::sqrt(n); }
double stretchOf(double systemW, double processW, double floor) {
    return systemW / std::max(std::min(0.9 * systemW, floor), systemW - processW) - 1;
}
} // namespace

TEST_F(History, RowsOfAnApplicationTheSystemAndTheHardware) {
    const auto rows = service.historicalGroupImpact(fiveWindows(), std::nullopt);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "hardware");
    EXPECT_EQ(rows[1].key, "b:com.example.editor");
    EXPECT_EQ(rows[2].key, "sys");

    const GroupHistoricalImpact& editor = rows[1];
    EXPECT_EQ(editor.name, "editor");
    EXPECT_NEAR(editor.consumedWh, 0.25, 1e-12);
    EXPECT_NEAR(editor.consumedPct, 20, 1e-9);
    EXPECT_NEAR(editor.appEnergyPct, 100, 1e-9);
    EXPECT_NEAR(editor.equivalentMinutes, 1.5, 1e-9);
    EXPECT_EQ(editor.impactMinutes, editor.equivalentMinutes);
    EXPECT_NEAR(editor.periodMinutes, 7.5, 1e-9);
    // Its draw at the central floor 7.5 W is 1 W, at the high floor 8.5 W 0.6 W, at the low 4.5 W 2.2 W.
    EXPECT_NEAR(editor.watts, 1, 1e-9);
    EXPECT_NEAR(editor.wattsLow, lowOf(0.6, 5), 1e-9);
    const double stretchA = stretchOf(10, lowOf(0.6, 5), 8.5), stretchB = stretchOf(10, highOf(2.2, 5), 4.5);
    ASSERT_TRUE(editor.savedMinutes && editor.savedMinutesHigh && editor.stretchLow && editor.stretchHigh);
    EXPECT_NEAR(*editor.savedMinutes, 300 * stretchA, 1e-6);
    EXPECT_NEAR(*editor.savedMinutesHigh, 300 * stretchB, 1e-6);
    EXPECT_NEAR(*editor.stretchLow, stretchA, 1e-9);
    EXPECT_NEAR(*editor.stretchHigh, stretchB, 1e-9);
    ASSERT_TRUE(editor.savedPctOfLife);
    EXPECT_NEAR(*editor.savedPctOfLife, stretchA, 1e-9);
    EXPECT_EQ(editor.bundleIDs, std::vector<std::string>{"com.example.editor"});
    EXPECT_EQ(editor.pids, std::vector<std::int32_t>{104});
    EXPECT_FALSE(editor.isHardware || editor.isSystem || editor.isUnattributed);
    EXPECT_EQ(editor.activity, AppActivity::ongoing);
    EXPECT_TRUE(editor.savingsTrusted);
    ASSERT_EQ(editor.processHistoricalImpacts.size(), 1u);
    const ProcessHistoricalImpact& member = editor.processHistoricalImpacts[0];
    EXPECT_EQ(member.name, "editor");
    EXPECT_EQ(member.pid, 104);
    EXPECT_EQ(member.path, "/opt/com.example.editor/bin/com.example.editor");
    EXPECT_TRUE(member.isActive);
    EXPECT_EQ(member.savedMinutes, editor.savedMinutes);
    EXPECT_NEAR(member.watts, 1, 1e-9);

    // The system group promises nothing, while its member carries its own projection.
    const GroupHistoricalImpact& system = rows[2];
    EXPECT_EQ(system.name, Strings::groupSystem());
    EXPECT_TRUE(system.isSystem);
    EXPECT_FALSE(system.savedMinutes || system.savedMinutesHigh || system.stretchLow || system.stretchHigh ||
                 system.savedPctOfLife);
    EXPECT_NEAR(system.watts, 0.2, 1e-9);
    ASSERT_EQ(system.processHistoricalImpacts.size(), 1u);
    ASSERT_TRUE(system.processHistoricalImpacts[0].savedMinutes);
    EXPECT_NEAR(*system.processHistoricalImpacts[0].savedMinutes, 300 * stretchOf(10, lowOf(0.12, 5), 8.5), 1e-6);
    EXPECT_NEAR(system.appEnergyPct, 20, 1e-9); // of the application pool, which leaves the system out

    // The hardware row: what processes leave of the machine's energy, and of its recent draw.
    const GroupHistoricalImpact& hardware = rows[0];
    EXPECT_EQ(hardware.name, "Hardware");
    EXPECT_TRUE(hardware.isHardware);
    EXPECT_NEAR(hardware.consumedWh, 0.95, 1e-12);
    EXPECT_NEAR(hardware.consumedPct, 76, 1e-9);
    EXPECT_NEAR(hardware.watts, 10 - 1 - 0.2, 1e-9);
    EXPECT_EQ(hardware.wattsLow, 0);
    EXPECT_FALSE(hardware.savedMinutes);
    EXPECT_EQ(hardware.impactMinutes, hardware.equivalentMinutes);
    EXPECT_TRUE(hardware.pids.empty() && hardware.bundleIDs.empty() && hardware.processHistoricalImpacts.empty());

    // What the grouping was given: one consumer per process key, stamped with the newest window.
    ASSERT_EQ(grouping->lastConsumers.size(), 2u);
    const ProcessEnergyImpact& consumer = grouping->lastConsumers[0];
    EXPECT_EQ(consumer.id, "com.example.editor");
    EXPECT_EQ(consumer.timestamp, window(4).timestamp);
    EXPECT_NEAR(consumer.energy, 0.25, 1e-12);
    EXPECT_NEAR(consumer.estimatedMinutesSaved, 1.5, 1e-9);
}

TEST_F(History, TooFewUsableWindowsGiveNoRows) {
    auto ws = fiveWindows();
    EXPECT_TRUE(service.historicalGroupImpact(ws, std::nullopt, 6, std::nullopt).empty());
    for (auto& w : ws) w.durationSeconds = 20;
    EXPECT_TRUE(service.historicalGroupImpact(ws, std::nullopt).empty()); // not even the hardware row
    EXPECT_TRUE(service.historicalGroupImpact({}, std::nullopt, 0, std::nullopt).empty());
}

TEST_F(History, SavingsNeedABatteryTimeAndADraw) {
    auto ws = fiveWindows();
    for (auto& w : ws) w.lastRemainingWh = 0;
    auto rows = service.historicalGroupImpact(ws, std::nullopt);
    const auto* editor = row(rows, "b:com.example.editor");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->savedMinutes || editor->savedPctOfLife || editor->stretchLow);
    EXPECT_NEAR(editor->watts, 1, 1e-9); // the draw needs no battery time

    // A promise base replaces the remaining energy.
    rows = service.historicalGroupImpact(ws, std::nullopt, 2, 600.0);
    editor = row(rows, "b:com.example.editor");
    ASSERT_TRUE(editor && editor->savedMinutes && editor->savedPctOfLife);
    EXPECT_NEAR(*editor->savedMinutes, 600 * stretchOf(10, lowOf(0.6, 5), 8.5), 1e-6);

    // Floor bounds of the caller move the band: central floor 6 W, high 6 W.
    rows = service.historicalGroupImpact(ws, std::make_pair(3.0, 6.0), 2, 600.0);
    editor = row(rows, "b:com.example.editor");
    ASSERT_TRUE(editor);
    EXPECT_NEAR(editor->watts, 1.6, 1e-9);
    EXPECT_NEAR(editor->wattsLow, lowOf(1.6, 5), 1e-9);

    // Drawn long ago, present with nothing in the recent windows: no draw, no saving.
    std::vector<EnergyWindow> quiet;
    for (int i = 0; i < 10; ++i) {
        EnergyWindow w = window(i);
        w.lastRemainingWh = 50;
        w.processEnergyList = {process("com.example.editor", 1, i < 5 ? 0.1 : 0)};
        quiet.push_back(w);
    }
    rows = service.historicalGroupImpact(quiet, std::nullopt);
    editor = row(rows, "b:com.example.editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->watts, 0);
    EXPECT_FALSE(editor->savedMinutes || editor->savedPctOfLife);
}

TEST_F(History, PartsNoProcessOwns) {
    // Pool 1 Wh on 1 Wh of chip energy: every counter counts at its own value.
    EnergyWindow w = window(0, 80);
    w.baselineWattsMean = 40;
    w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.999;
    w.blockEnergyWh = {{"camera", 0.001}};
    w.aneManagedEnergyWh = 0.3;
    w.gpuManagedEnergyWh = 0.2;
    const auto rows = service.historicalGroupImpact({w}, std::nullopt, 1, std::nullopt);
    ASSERT_EQ(rows.size(), 2u); // hardware and graphics; no CPU work without owner
    const auto* graphics = row(rows, "unattributed-gpu-ane");
    ASSERT_TRUE(graphics);
    EXPECT_EQ(graphics->name, Strings::unattributedTitle());
    EXPECT_TRUE(graphics->isUnattributed);
    EXPECT_NEAR(graphics->consumedWh, 0.501, 1e-12);
    EXPECT_NEAR(graphics->watts, 0.5 / 0.025, 1e-9); // the graphics share of the recent pool
    EXPECT_EQ(graphics->wattsLow, 0);
    EXPECT_FALSE(graphics->savedMinutes);
    ASSERT_EQ(graphics->breakdown.size(), 2u); // the camera's 0.2 % is dropped
    const EnergyBreakdownItem& ane = graphics->breakdown[0];
    EXPECT_EQ(ane.id, "ane");
    EXPECT_EQ(ane.name, Strings::graphicsNeuralEngine());
    EXPECT_EQ(ane.note, Strings::graphicsNeuralEngineNote());
    EXPECT_NEAR(ane.consumedPct, 0.3 / 0.501 * 100, 1e-9);
    EXPECT_NEAR(ane.consumedPct, 59.9, 0.05);
    EXPECT_NEAR(ane.watts, 0.3 / 0.025, 1e-9);
    const EnergyBreakdownItem& gpu = graphics->breakdown[1];
    EXPECT_EQ(gpu.id, "gpu-unowned");
    EXPECT_EQ(gpu.name, Strings::graphicsUnownedGpu());
    EXPECT_EQ(gpu.note, Strings::graphicsUnownedGpuNote());
    EXPECT_NEAR(gpu.consumedPct, 39.9, 0.05);
    EXPECT_NEAR(gpu.consumedWh, 0.2, 1e-12);

    const auto* hardware = row(rows, "hardware");
    ASSERT_TRUE(hardware);
    EXPECT_NEAR(hardware->consumedWh, 2 - 0.5 - 0.001, 1e-12);
    EXPECT_NEAR(hardware->watts, 80 - 20, 1e-9);

    // CPU work no process claimed has its own row, with no breakdown.
    EnergyWindow cpu = window(0, 80);
    cpu.baselineWattsMean = 40;
    cpu.managedMeasured = true;
    cpu.cpuManagedEnergyWh = 0.75;
    cpu.cpuUnattributedManagedEnergyWh = 0.25;
    const auto cpuRows = service.historicalGroupImpact({cpu, cpu}, std::nullopt);
    ASSERT_EQ(cpuRows.size(), 2u);
    const auto* background = row(cpuRows, "unattributed-cpu");
    ASSERT_TRUE(background);
    EXPECT_EQ(background->name, Strings::batteryBackgroundWork());
    EXPECT_TRUE(background->isUnattributed);
    EXPECT_NEAR(background->consumedWh, 0.5, 1e-12);
    EXPECT_NEAR(background->watts, 10, 1e-9);
    EXPECT_TRUE(background->breakdown.empty());
}

TEST_F(History, BreakdownPartsInOrderWithTheirShares) {
    // Three blocks and the neural engine; pool 1 Wh on 1 Wh of chip energy.
    EnergyWindow w = window(0, 80);
    w.baselineWattsMean = 40;
    w.managedMeasured = true;
    w.cpuManagedEnergyWh = 0.7;
    w.blockEnergyWh = {{"camera", 0.1}, {"video", 0.1}, {"ports", 0.1}};
    w.aneManagedEnergyWh = 0.1;
    const auto rows = service.historicalGroupImpact({w}, std::nullopt, 1, std::nullopt);
    const auto* graphics = row(rows, "unattributed-gpu-ane");
    ASSERT_TRUE(graphics);
    // Equal energies in name order: Camera, Neural processor, Ports and Thunderbolt, Video (hardware codec).
    std::vector<std::string> ids;
    for (const auto& item : graphics->breakdown) {
        ids.push_back(item.id);
        EXPECT_NEAR(item.consumedPct, 25, 1e-9);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"camera", "ane", "ports", "video"}));
}

TEST_F(History, HardwareDrawNeverNegative) {
    // Processes that claim more than the machine: the hardware row stays, at 0 Wh and 0 W.
    std::vector<EnergyWindow> ws{window(0), window(1)};
    for (auto& w : ws) w.processEnergyList = {process("com.example.a", 1, 1.0), process("com.example.b", 2, 1.0)};
    const auto rows = service.historicalGroupImpact(ws, std::nullopt);
    const auto* hardware = row(rows, "hardware");
    ASSERT_TRUE(hardware);
    EXPECT_EQ(hardware->consumedWh, 0);
    EXPECT_EQ(hardware->watts, 0);
    EXPECT_FALSE(row(rows, "unattributed-cpu") || row(rows, "unattributed-gpu-ane"));
}

TEST_F(History, EqualEnergyOrderedByNameThenKey) {
    std::vector<EnergyWindow> ws{window(0), window(1)};
    ws[0].processEnergyList = {process("com.two.tool", 1, 0.1), process("com.a.beta", 2, 0.1),
                               process("com.one.tool", 3, 0.1), process("com.x.alpha", 4, 0.1)};
    std::vector<std::string> keys;
    for (const auto& r : service.historicalGroupImpact(ws, std::nullopt)) keys.push_back(r.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"hardware", "b:com.x.alpha", "b:com.a.beta", "b:com.one.tool",
                                              "b:com.two.tool"}));
}

TEST_F(History, ActivityOfMembersAndGroups) {
    // Ten usable windows, the newest seven of them recent, and an unusable last one that still
    // tells what is active.
    std::vector<EnergyWindow> ws;
    for (int i = 0; i < 11; ++i) ws.push_back(window(i));
    for (int i = 0; i < 3; ++i) ws[i].processEnergyList.push_back(process("com.example.old", 1, 0.1));
    for (int i = 8; i < 11; ++i) ws[i].processEnergyList.push_back(process("com.example.fresh", 2, 0.1));
    for (auto& w : ws) w.processEnergyList.push_back(process("com.example.steady", 3, 0.1));
    ws[0].processEnergyList.push_back(process("/usr/sbin/early", 4, 0.1, 0, true));
    ws[0].processEnergyList.push_back(process("/usr/sbin/late", 5, 0.1, 0, true));
    ws[1].processEnergyList.push_back(process("/usr/sbin/late", 6, 0.1, 0, true));
    ws[10].isMeasurementValid = false;
    ws[10].processEnergyList.push_back(process("/usr/sbin/late", 9, 0.1, 0, true));

    const auto rows = service.historicalGroupImpact(ws, std::nullopt);
    EXPECT_EQ(row(rows, "b:com.example.old")->activity, AppActivity::idle);
    EXPECT_EQ(row(rows, "b:com.example.fresh")->activity, AppActivity::new_);
    EXPECT_EQ(row(rows, "b:com.example.steady")->activity, AppActivity::ongoing);
    EXPECT_FALSE(row(rows, "b:com.example.old")->isActive());
    EXPECT_TRUE(row(rows, "b:com.example.fresh")->isActive());

    // A member met only in older windows is not active, even when its group is.
    const auto* system = row(rows, "sys");
    ASSERT_TRUE(system);
    ASSERT_EQ(system->processHistoricalImpacts.size(), 2u);
    for (const auto& m : system->processHistoricalImpacts)
        EXPECT_EQ(m.isActive, m.path == "/usr/sbin/late") << m.path;
    EXPECT_TRUE(system->isActive());
    // Identifiers from the newest usable window that holds each key, in member order (most energy first).
    EXPECT_EQ(system->pids, (std::vector<std::int32_t>{6, 4}));
}

// A program that runs as several processes side by side is that many members,
// each with its own PID and part of the program's figures; a process that
// starts when another of the program has gone takes over its member, so
// restarts add none.
TEST_F(History, AProgramRunningAsSeveralProcessesSideBySideListsEachOfThem) {
    std::vector<EnergyWindow> ws;
    for (int i = 0; i < 6; ++i) {
        EnergyWindow w = window(i);
        // Three workers; the second is replaced by pid 13 from the fourth window on.
        w.processEnergyList = {process("/usr/bin/worker", 10, 0.01), process("/usr/bin/worker", i < 3 ? 11 : 13, 0.02),
                               process("/usr/bin/worker", 12, 0.03),
                               // A helper restarted in every window: one process at a time.
                               process("/usr/bin/helper", 20 + i, 0.01)};
        ws.push_back(w);
    }
    const auto rows = service.historicalGroupImpact(ws, std::nullopt);
    const GroupHistoricalImpact* worker = nullptr;
    const GroupHistoricalImpact* helper = nullptr;
    for (const auto& r : rows) {
        for (const auto& m : r.processHistoricalImpacts) {
            if (m.path == "/usr/bin/worker") worker = &r;
            if (m.path == "/usr/bin/helper") helper = &r;
        }
    }
    ASSERT_TRUE(worker && helper);
    ASSERT_NE(worker, helper);

    ASSERT_EQ(worker->processHistoricalImpacts.size(), 3u);
    double wh = 0, pct = 0, watts = 0;
    std::map<std::int32_t, double> shares;
    for (const auto& m : worker->processHistoricalImpacts) {
        EXPECT_EQ(m.name, "worker");
        EXPECT_TRUE(m.isActive) << m.pid;
        wh += m.consumedWh;
        pct += m.appEnergyPct;
        watts += m.watts;
        shares[m.pid] = m.consumedWh / worker->consumedWh;
    }
    EXPECT_NEAR(wh, worker->consumedWh, 1e-12);
    EXPECT_NEAR(pct, worker->appEnergyPct, 1e-9);
    EXPECT_NEAR(watts, worker->watts, 1e-9);
    ASSERT_EQ(shares.size(), 3u) << "pids 10, 12 and 13";
    EXPECT_NEAR(shares[10], 1.0 / 6, 1e-9);
    EXPECT_NEAR(shares[13], 2.0 / 6, 1e-9); // pid 11's part and its successor's
    EXPECT_NEAR(shares[12], 3.0 / 6, 1e-9);

    ASSERT_EQ(helper->processHistoricalImpacts.size(), 1u);
    EXPECT_EQ(helper->processHistoricalImpacts[0].pid, 25);
    EXPECT_NEAR(helper->processHistoricalImpacts[0].consumedWh, helper->consumedWh, 1e-12);
}

// Adds a member the windows never held, as a grouping that merges more than it was given could.
class GroupingWithStranger final : public EnergyImpactGroupingServiceProtocol {
public:
    std::vector<GroupEnergyImpact> group(const std::vector<ProcessEnergyImpact>& consumers) const override {
        auto groups = inner.group(consumers);
        ProcessEnergyImpact stranger;
        stranger.id = stranger.path = "/opt/stranger";
        stranger.pid = 999;
        for (auto& g : groups)
            if (g.id == "b:com.example.editor") g.processEnergyImpacts.push_back(stranger);
        return groups;
    }
    RecordingGrouping inner;
};

TEST(HistoryPIDs, MembersGiveTheirLiveIdentifiersOrTheirOwn) {
    EnergyAggregationService service(std::make_shared<GroupingWithStranger>(), alwaysRunning);
    std::vector<EnergyWindow> ws{window(0), window(1)};
    ws[0].processEnergyList = {process("com.example.editor", 11, 0.1)};
    ws[1].processEnergyList = {process("com.example.editor", 31, 0.1), process("com.example.editor", 32, 0.1)};
    const auto rows = service.historicalGroupImpact(ws, std::nullopt);
    const auto it = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.key == "b:com.example.editor"; });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->pids, (std::vector<std::int32_t>{31, 32, 999}));
    EXPECT_EQ(it->bundleIDs, (std::vector<std::string>{"com.example.editor"}));
}

TEST_F(History, NonFiniteProcessEnergyCountsNothing) {
    auto ws = fiveWindows();
    ws[2].processEnergyList.push_back(process("com.example.broken", 9, std::numeric_limits<double>::infinity()));
    ws[3].processEnergyList.push_back(process("com.example.broken", 9, std::nan(""), std::nan("")));
    const auto rows = service.historicalGroupImpact(ws, std::nullopt);
    ASSERT_EQ(rows.size(), 3u); // the broken process drew nothing countable
    for (const auto& r : rows) {
        EXPECT_TRUE(std::isfinite(r.consumedWh) && std::isfinite(r.watts)) << r.key;
    }
    EXPECT_NEAR(row(rows, "hardware")->consumedWh, 0.95, 1e-12);
}
