/*
 * Tests the fixed shapes of several view models: when demo mode turns on and the exact figures
 * DemoData supplies, HeaderViewModel's screen keys and equality, building a process row from
 * history, and ProcessRoleGroup's grouping of an application's processes by role.
 */
#include <gtest/gtest.h>

#include "core/support/Preferences.h"
#include "core/viewmodel/DemoData.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/ProcessRoleGroup.h"

using namespace vantorel;

// Only an argument equal to "--demo" counts, wherever it sits, including the first, program-path
// slot. Variants such as "--demo=1" or "-demo" do not.
TEST(DemoData, IsEnabled) {
    MemoryPreferences prefs;
    struct Case {
        std::vector<std::string> args;
        bool expect;
    };
    const Case cases[] = {
        {{"/usr/bin/vantorel", "--demo"}, true}, {{"/usr/bin/vantorel", "--demo=1"}, false},
        {{"/usr/bin/vantorel", "-demo"}, false}, {{"/usr/bin/vantorel"}, false},
        {{"--demo"}, true}, // the program path itself counts
    };
    for (const auto& c : cases) EXPECT_EQ(DemoData::isEnabled(prefs, c.args), c.expect);
    // A true preference turns demo mode on by itself, and a false one does not override the
    // argument.
    prefs.setBool("vantorel.demoMode", true);
    EXPECT_TRUE(DemoData::isEnabled(prefs, {"/usr/bin/vantorel"}));
    prefs.setBool("vantorel.demoMode", false);
    EXPECT_TRUE(DemoData::isEnabled(prefs, {"/usr/bin/vantorel", "--demo"}));
    prefs.setString("vantorel.demoMode", "yes"); // the wrong type reads as unset
    EXPECT_FALSE(DemoData::isEnabled(prefs, {"/usr/bin/vantorel"}));
}

// The demo header is on battery with fixed figures; timeToEmptyMinutes 222 is the 3 hr, 42 min
// shown.
TEST(DemoData, HeaderAndGroups) {
    const auto header = DemoData::header();
    ASSERT_TRUE(header.asOnBattery());
    const auto& h = *header.asOnBattery();
    EXPECT_EQ(h.timeToEmpty, "3 hr, 42 min");
    EXPECT_EQ(h.timeToEmptyMinutes, 222);
    EXPECT_EQ(h.dischargeWatts, 9.4);
    EXPECT_EQ(h.chargePercent, 62);
    EXPECT_EQ(h.sessionMinutes, 42);
    EXPECT_EQ(h.sessionUsedPercent, 8);
    EXPECT_EQ(h.sessionStartPercent, 70);
    EXPECT_EQ(h.verdict, BatteryVerdict::normal);
    EXPECT_EQ(h.level, BatteryLevel::normal);
    EXPECT_EQ(header.screenKey(), 0);

    const auto groups = DemoData::groups();
    ASSERT_EQ(groups.size(), 6u);
    struct Row {
        const char* id;
        const char* name;
        double minutes, high, spent, consumed, appEnergy;
        AppActivity activity;
    };
    using enum AppActivity;
    // spentMinutes is consumedFraction times 240 (0.2 gives 48), and savedPctOfLife is minutes
    // over the header's 222.
    const Row rows[] = {
        {"vertex", "Vertex Browser", 12, 19, 48, 0.2, 0.38, ongoing},
        {"nimbus", "Nimbus Chat", 5, 8, 24, 0.1, 0.15, new_},
        {"orbit", "Orbit Meet", 3, 5, 0.09 * 240, 0.09, 0.1, ongoing},
        {"cadence", "Cadence", 2, 3, 12, 0.05, 0.06, ongoing},
        {"forge", "Forge IDE", 1, 2, 0.03 * 240, 0.03, 0.05, ongoing},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& g = groups[i];
        const auto& r = rows[i];
        EXPECT_EQ(g.id, r.id);
        EXPECT_EQ(g.name, r.name);
        EXPECT_EQ(g.equivalentMinutes, r.minutes);
        EXPECT_EQ(g.equivalentMinutesHigh, r.high);
        EXPECT_EQ(g.spentMinutes, r.spent) << r.id;
        EXPECT_EQ(g.consumedFraction, r.consumed);
        EXPECT_EQ(g.appEnergyFraction, r.appEnergy);
        EXPECT_EQ(g.activity, r.activity);
        EXPECT_EQ(g.savedPctOfLife, r.minutes / 222);
        EXPECT_TRUE(g.isActive && g.hasProjection && g.savingsTrusted && g.isRunning);
        EXPECT_FALSE(g.isHardware || g.isSystem || g.isUnattributed);
        EXPECT_TRUE(g.bundleIDs.empty() && g.pids.empty() && g.processes.empty() && g.breakdown.empty());
        // Each row draws its share of the header's watts, so the popover lists it.
        EXPECT_EQ(g.watts, h.dischargeWatts * r.consumed) << r.id;
        EXPECT_EQ(g.wattsLow, 0);
        EXPECT_EQ(g.iconPath, std::nullopt);
    }
    // These exact doubles are the products 0.09 × 240 and 0.03 × 240, so the test fails if the
    // value is rounded or computed another way.
    EXPECT_EQ(groups[2].spentMinutes, 21.599999999999998);
    EXPECT_NE(groups[2].spentMinutes, 21.6);
    EXPECT_EQ(groups[4].spentMinutes, 7.199999999999999);
    // The sixth group is hardware. It spends 0.38 × 240 = 91.2 minutes, has no projection and is
    // not running, so it has no saved share of life.
    const auto& hw = groups[5];
    EXPECT_EQ(hw.id, "hardware");
    EXPECT_EQ(hw.spentMinutes, 91.2);
    EXPECT_TRUE(hw.isHardware && hw.isActive && hw.savingsTrusted);
    EXPECT_FALSE(hw.hasProjection || hw.isRunning);
    EXPECT_EQ(hw.savedPctOfLife, std::nullopt);
    EXPECT_EQ(hw.watts, h.dischargeWatts * 0.38);

    // The demo consumption wraps the same six groups and covers 60 minutes, with period figures
    // left at zero.
    const auto c = DemoData::consumption();
    EXPECT_EQ(c.groupList(), groups);
    EXPECT_TRUE(c.excludedKeys.empty());
    EXPECT_EQ(c.coveredMinutes, 60);
    EXPECT_EQ(c.periodWatts, 0);
    EXPECT_EQ(c.horizonMinutes, 0);
    EXPECT_EQ(c.poolStretchLow, std::nullopt);
}

// Screen keys run 0 to 4: on battery (checked above), on AC, no battery, undefined and no energy
// counter. A default-built header equals undefined, and on-AC headers compare by their payload.
TEST(HeaderViewModel, ScreenKeys) {
    EXPECT_EQ(HeaderViewModel::onAC({}).screenKey(), 1);
    EXPECT_EQ(HeaderViewModel::noBattery().screenKey(), 2);
    EXPECT_EQ(HeaderViewModel::undefined().screenKey(), 3);
    EXPECT_EQ(HeaderViewModel::noEnergyCounter().screenKey(), 4);
    EXPECT_EQ(HeaderViewModel{}, HeaderViewModel::undefined());
    EXPECT_NE(HeaderViewModel::onAC({.chargePercent = 5}), HeaderViewModel::onAC({.chargePercent = 6}));
}

// A history entry's name serves as both id and name, and appEnergyPct 25 becomes 0.25 for both
// fractions. Live-only fields stay at zero or empty.
TEST(ConsumptionViewModel, ProcessFromHistory) {
    const auto p = ConsumptionViewModel::Process::from({.name = "Editor Helper", .energyWh = 3, .appEnergyPct = 25});
    EXPECT_EQ(p.id, "Editor Helper");
    EXPECT_EQ(p.name, "Editor Helper");
    EXPECT_EQ(p.consumedFraction, 0.25);
    EXPECT_EQ(p.appEnergyFraction, 0.25);
    EXPECT_EQ(p.spentMinutes, 0);
    EXPECT_FALSE(p.isActive || p.hasProjection);
    EXPECT_EQ(p.pid, 0);
    EXPECT_EQ(p.path, "");
}

TEST(ProcessRoleGroup, Grouping) {
    using P = ConsumptionViewModel::Process;
    // The two helpers share the content role, with 0.3 + 0.2 = 0.5. The process named like the
    // application is main, with 0.5.
    const std::vector<P> three{{.name = "Editor", .consumedFraction = 0.5},
                               {.name = "Editor Helper (Renderer)", .consumedFraction = 0.3},
                               {.name = "Editor Helper", .consumedFraction = 0.2}};
    const auto groups = ProcessRoleGroup::group(three, "Editor");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].role, ProcessRole::content);
    EXPECT_EQ(groups[0].processCount, 2);
    EXPECT_DOUBLE_EQ(groups[0].share, 0.5);
    EXPECT_EQ(groups[1].role, ProcessRole::main);
    EXPECT_EQ(groups[1].processCount, 1);
    EXPECT_DOUBLE_EQ(groups[1].share, 0.5);
    EXPECT_EQ(groups[0].id(), "content");

    // When both processes omit consumedFraction nothing is grouped, and an empty list gives
    // nothing. Once the main process has a share, a zero-share process still gets an "other" group
    // with share 0.
    EXPECT_TRUE(ProcessRoleGroup::group({{.name = "Editor"}, {.name = "x"}}, "Editor").empty());
    EXPECT_TRUE(ProcessRoleGroup::group({}, "Editor").empty());
    const auto withZero =
        ProcessRoleGroup::group({{.name = "Editor", .consumedFraction = 1}, {.name = "launchd"}}, "Editor");
    ASSERT_EQ(withZero.size(), 2u);
    EXPECT_EQ(withZero[1].role, ProcessRole::other);
    EXPECT_EQ(withZero[1].processCount, 1);
    EXPECT_EQ(withZero[1].share, 0);
}
