/*
 * Exercises values the display derives: whole-watt splits and the suggested app of an AC power
 * breakdown, activity classes from presence history, record keys, a charging view model built from
 * a battery snapshot, and the descending sort and bounds-checked lookup helpers. Each test builds
 * small literal inputs and compares them with hand-worked results, so a change in a rounding or
 * ordering rule fails a named case.
 */
#include <gtest/gtest.h>

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/AppActivity.h"
#include "core/domain/AppHistory.h"
#include "core/domain/ChargingViewModel.h"
#include "core/domain/CollectionExtensions.h"
#include "core/domain/GroupHistoricalImpact.h"
#include "core/domain/LiveShares.h"
#include "core/domain/ProcessEnergyImpact.h"

using namespace vantorel;

namespace {
// Makes a breakdown row whose name equals its id and which is running unless told otherwise, so a
// case states only watts, run state and bundle identifiers.
ACPowerBreakdown::Row row(const char* id, double watts, bool running = true, std::vector<std::string> bundles = {}) {
    return ACPowerBreakdown::Row{.id = id, .name = id, .watts = watts, .bundleIDs = std::move(bundles),
                                 .isRunning = running};
}
} // namespace

TEST(ACPowerBreakdown, WholeWattsAddUp) {
    struct Case {
        const char* name;
        double machine, adapter;
        std::vector<double> rows;
        double graphics, cpu;
        double apps, baseline, wholeGraphics, wholeCpu, screen;
    };
    // Each row is rounded on its own with ties to even: 2.5 becomes 2 and 3.5 becomes 4, and 3.6
    // twice gives 8, not 7. Baseline is machine minus apps, clamped at 0, so 10.4 minus 6 gives 4.
    // Graphics and then CPU are rounded and clamped into what the baseline leaves, so 5 with 3.6
    // and 2.2 gives 4 then 1. Screen and system take the rest: 15 minus 3 minus 3 is 9.
    const Case cases[] = {
        {"ties go to even", 10.4, 0, {2.5, 3.5}, 0, 0, 6, 4, 0, 0, 4},
        {"rows above the machine", 5, 0, {3.6, 3.6}, 1, 1, 8, 0, 0, 0, 0},
        {"baseline split", 5, 0, {}, 3.6, 2.2, 0, 5, 4, 1, 0},
        {"graphics above the baseline", 6, 0, {4}, 3.4, 0.4, 4, 2, 2, 0, 0},
        {"all parts fit", 20, 0, {5.2}, 3.2, 2.8, 5, 15, 3, 3, 9},
    };
    for (const auto& c : cases) {
        ACPowerBreakdown b{.machineWatts = c.machine, .adapterWatts = c.adapter, .graphicsWatts = c.graphics,
                           .cpuWithoutOwnerWatts = c.cpu};
        for (double w : c.rows) b.rows.push_back(row("r", w));
        EXPECT_EQ(b.wholeAppsWatts(), c.apps) << c.name;
        EXPECT_EQ(b.wholeBaselineWatts(), c.baseline) << c.name;
        EXPECT_EQ(b.wholeGraphicsWatts(), c.wholeGraphics) << c.name;
        EXPECT_EQ(b.wholeCPUWithoutOwnerWatts(), c.wholeCpu) << c.name;
        EXPECT_EQ(b.wholeScreenAndSystemWatts(), c.screen) << c.name;
    }
    // Deficit is machine minus adapter, so 12.5 minus 10.5 gives 2, and it goes negative for a
    // surplus. A NaN machine reading gives a zero baseline rather than NaN.
    const ACPowerBreakdown deficit{.machineWatts = 12.5, .adapterWatts = 10.5};
    EXPECT_EQ(deficit.wholeDeficitWatts(), 2);
    EXPECT_EQ(deficit.deficitWatts(), 2);
    const ACPowerBreakdown surplus{.machineWatts = 8, .adapterWatts = 10};
    EXPECT_EQ(surplus.deficitWatts(), -2);
    const ACPowerBreakdown nan{.machineWatts = std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(nan.wholeBaselineWatts(), 0);
}

TEST(ACPowerBreakdown, ActionableHero) {
    ACPowerBreakdown b{.machineWatts = 30, .adapterWatts = 10};
    // A stopped row is never chosen, however large. With a 20 W deficit, the 5 W row qualifies and
    // the 4.99 W row does not.
    b.rows = {row("big-stopped", 20, false), row("under", 4.99), row("exact", 5)};
    ASSERT_TRUE(b.actionableHero("org.vantorel.app"));
    EXPECT_EQ(b.actionableHero("org.vantorel.app")->id, "exact");

    ACPowerBreakdown small{.machineWatts = 12, .adapterWatts = 10};
    // With a 2 W deficit, a 2 W row qualifies and a 1.99 W row does not.
    small.rows = {row("a", 1.99), row("b", 2)};
    EXPECT_EQ(small.actionableHero(std::nullopt)->id, "b");

    ACPowerBreakdown self{.machineWatts = 30, .adapterWatts = 10};
    // A row whose bundle identifiers include the given own identifier, compared without regard to
    // case, is skipped. With no own identifier it stays eligible.
    self.rows = {row("self", 9, true, {"org.example.other", "ORG.Vantorel.App"}), row("next", 6)};
    EXPECT_EQ(self.actionableHero("org.vantorel.app")->id, "next");
    EXPECT_EQ(self.actionableHero(std::nullopt)->id, "self"); // no own identifier known
    EXPECT_EQ(ACPowerBreakdown{}.actionableHero(std::nullopt), std::nullopt);
    ACPowerBreakdown stopped{.machineWatts = 30, .adapterWatts = 10};
    stopped.rows = {row("huge", 100, false)};
    EXPECT_EQ(stopped.actionableHero(std::nullopt), std::nullopt);
}

TEST(ACPowerBreakdown, Excluding) {
    ACPowerBreakdown b{.machineWatts = 10, .adapterWatts = 8, .totalAppCount = 7, .baselineWatts = 2,
                       .measuredSeconds = 60, .graphicsWatts = 1, .cpuWithoutOwnerWatts = 0.5};
    b.rows = {row("a", 5), row("b", 3)};
    EXPECT_EQ(b.excluding({}), b);
    EXPECT_EQ(b.excluding({"zzz"}), b);
    // Removing row a (5 W) recomputes baseline as machine minus the remaining rows, 10 minus 3
    // giving 7, and drops the total app count. Measured seconds and graphics are kept.
    const auto out = b.excluding({"a"});
    ASSERT_EQ(out.rows.size(), 1u);
    EXPECT_EQ(out.rows[0].id, "b");
    EXPECT_EQ(out.totalAppCount, std::nullopt);
    EXPECT_EQ(out.baselineWatts, 7);
    EXPECT_EQ(out.measuredSeconds, 60);
    EXPECT_EQ(out.graphicsWatts, 1);
    ACPowerBreakdown over = b;
    over.machineWatts = 2;
    // Remaining rows above the machine reading clamp the baseline at 0: 2 minus 5 becomes 0.
    EXPECT_EQ(over.excluding({"b"}).baselineWatts, 0);
}

TEST(AppActivity, Classify) {
    using enum AppActivity;
    struct Case {
        std::vector<bool> presence;
        std::ptrdiff_t recent;
        AppActivity expect;
    };
    // Trailing absence after earlier presence is idle, and presence only in the last of four
    // entries is new. A recent count of 0, the full length or a negative number gives ongoing, as
    // an empty history does.
    const Case cases[] = {
        {{true, true, true, false, false}, 2, idle},
        {{false, false, false, true}, 1, new_},
        {{true, false, true, true}, 1, ongoing},
        {{false, false, true}, 1, ongoing},
        {{true, true, true, true}, 0, ongoing},
        {{true, true, true, true}, 4, ongoing},
        {{true, true, true, true}, -1, ongoing},
        {{}, 1, ongoing},
        {{false, false, false, false}, 1, idle},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyAppActivity(c.presence, c.recent), c.expect);
}

TEST(DisplayValues, KeysActivityAndEmptyValues) {
    const ProcessEnergyImpact p{.path = "/usr/bin/tool"};
    // The key prefers the bundle identifier and falls back to the path. A group is active once any
    // of its processes is active.
    EXPECT_EQ(p.key(), "/usr/bin/tool");
    const ProcessEnergyImpact q{.path = "/opt/a", .bundleID = "org.example.a"};
    EXPECT_EQ(q.key(), "org.example.a");

    GroupHistoricalImpact g;
    EXPECT_FALSE(g.isActive());
    g.processHistoricalImpacts = {{.name = "a"}, {.name = "b", .isActive = true}};
    EXPECT_TRUE(g.isActive());

    LiveShares a = LiveShares::empty();
    EXPECT_TRUE(a.isEmpty());
    LiveShares b = a;
    b.poolFraction = 0.5;
    EXPECT_NE(a, b);

    const AppHistory h = AppHistory::empty();
    EXPECT_TRUE(h.points.empty());
    EXPECT_EQ(h.peakDate, std::nullopt);
    const AppHistoryPoint point{.id = Instant::fromMillis(5), .watts = 2};
    EXPECT_EQ(point.date(), point.id);
}

TEST(ChargingViewModel, FromSnapshot) {
    BatterySnapshot s{.power = 30, .chargePercent = 55, .packWatts = 29, .timeToFullMin = 40, .remainingWh = 30,
                      .rawRemainingWh = 31, .adapterWatts = 65, .adapterDeliveredWatts = 45};
    s.charger = ChargerReport{.notChargingReason = 1 << 24};
    // Charging watts come from power (30) rather than pack watts (29), and remaining energy comes
    // from the raw reading (31), not 30. A hold is derived from the charger's reason only when the
    // second argument is true.
    auto v = ChargingViewModel::from(s, true);
    EXPECT_EQ(v.chargePercent, 55);
    EXPECT_EQ(v.timeToFullMinutes, 40);
    EXPECT_EQ(v.chargingWatts, 30);
    EXPECT_EQ(v.adapterWatts, 65);
    EXPECT_EQ(v.adapterDeliveredWatts, 45);
    EXPECT_EQ(v.packWatts, 29);
    EXPECT_EQ(v.remainingWh, 31); // the raw remaining energy
    EXPECT_EQ(v.chargeHold, ChargeHold::systemLimit);
    EXPECT_EQ(ChargingViewModel::from(s, false).chargeHold, std::nullopt);
}

namespace {
struct Item {
    double value;
    std::string name, id;
};
std::vector<std::string> ids(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}
// Sorts by value descending, then by name, then by id, and returns only the ids so a case compares
// order alone.
std::vector<std::string> ordered(std::vector<Item> items) {
    return ids(sortedDescending(
        items, [](const Item& i) { return i.value; }, [](const Item& i) -> const std::string& { return i.name; },
        [](const Item& i) -> const std::string& { return i.id; }));
}
} // namespace

TEST(Collections, SortedDescending) {
    EXPECT_EQ(ordered({{3, "c", "1"}, {5, "b", "2"}, {5, "a", "3"}}), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(ordered({{5, "same", "y"}, {5, "same", "x"}}), (std::vector<std::string>{"x", "y"}));
    // Names sort uppercase before lowercase and f before é, as code point order does. Canonically
    // equal spellings tie, and an equal name falls to the id in ascending order.
    EXPECT_EQ(ordered({{5, "apple", "1"}, {5, "Zebra", "2"}}), (std::vector<std::string>{"2", "1"}));
    // Canonically equal names tie and fall through to the identity.
    EXPECT_EQ(ordered({{5, "caf\u00e9", "b"}, {5, "cafe\u0301", "a"}}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ordered({{5, "\u00e9", "1"}, {5, "f", "2"}}), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(ordered({}), std::vector<std::string>{});
}

TEST(Collections, SafeAt) {
    const std::vector<int> v{10, 20};
    EXPECT_EQ(safeAt(v, 0), 10);
    EXPECT_EQ(safeAt(v, 1), 20);
    // An index past the end, a negative index, or any index into an empty vector gives no value
    // instead of failing.
    EXPECT_EQ(safeAt(v, 2), std::nullopt);
    EXPECT_EQ(safeAt(v, -1), std::nullopt);
    EXPECT_EQ(safeAt(std::vector<int>{}, 0), std::nullopt);
}
