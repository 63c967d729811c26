/*
 * Checks the consumption model's derived lists, sums, promise tests, period conversion, live-share
 * conversion and live freshness, all on hand-built rows. `app` builds a running row that clears
 * every promise threshold. `baseline` flags a row as hardware, system or unattributed by its id.
 * `model` wraps rows in the grouped kind with a set of hidden keys. Table-driven cases spoil one
 * field at a time to find the edge of each rule.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/pipeline/LiveSampleService.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/LiveConsumption.h"
#include "core/viewmodel/PeriodConsumption.h"

using namespace vantorel;

namespace {

using Group = ConsumptionViewModel::Group;

// A running application row that passes every test for a promise.
Group app(std::string id, double watts, std::string name = "") {
    // Five equivalent minutes, a stretch of 0.1 and a positive `wattsLow` (half of `watts`) clear
    // every threshold tested below. The bundle ID is "org.example." followed by the id.
    return Group{.id = id,
                 .name = name.empty() ? id : name,
                 .equivalentMinutes = 5,
                 .consumedFraction = 0.1,
                 .isActive = true,
                 .hasProjection = true,
                 .savingsTrusted = true,
                 .isRunning = true,
                 .bundleIDs = {"org.example." + id},
                 .watts = watts,
                 .wattsLow = watts / 2,
                 .stretchLow = 0.1};
}

// Flags come from the id alone: "hardware" sets isHardware, "system" sets isSystem, and any other
// id sets isUnattributed.
Group baseline(std::string id, double fraction, double watts) {
    Group g{.id = id, .name = id, .consumedFraction = fraction, .isRunning = true, .watts = watts};
    if (id == "hardware") g.isHardware = true;
    else if (id == "system") g.isSystem = true;
    else g.isUnattributed = true;
    return g;
}

ConsumptionViewModel model(std::vector<Group> groups, std::set<std::string> excluded = {}) {
    return ConsumptionViewModel{.kind = ConsumptionViewModel::Kind::makeGrouped(std::move(groups)),
                                .excludedKeys = std::move(excluded)};
}

std::vector<std::string> ids(const std::vector<Group>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) out.push_back(g.id);
    return out;
}

using IDs = std::vector<std::string>;

} // namespace

TEST(ConsumptionViewModel, EmptyModel) {
    const ConsumptionViewModel empty;
    EXPECT_TRUE(empty.kind.isListEmpty());
    EXPECT_EQ(empty.machineWatts(), 0);
    EXPECT_EQ(empty.poolWatts(), 0);
    EXPECT_EQ(empty.promisePoolWatts(), 0);
    EXPECT_EQ(empty.promisePoolWattsLow(), 0);
    EXPECT_EQ(empty.baselineFraction(), 0);
    EXPECT_FALSE(empty.hasBaseline());
    EXPECT_TRUE(empty.appGroups().empty() && empty.actionableGroups().empty() && empty.quitCandidates().empty() &&
                empty.hiddenGroups().empty() && empty.baselineGroups().empty());
    EXPECT_EQ(empty.biggestWin(), std::nullopt);
    EXPECT_EQ(empty.cpuWithoutOwnerGroup(), std::nullopt);
    EXPECT_EQ(empty.unattributedGroup(), std::nullopt);
    EXPECT_FALSE(empty.poolSavingsTrusted());
    EXPECT_EQ(empty.asPeriod(), PeriodConsumption{});
}

TEST(ConsumptionViewModel, ListsSortFilterAndSum) {
    auto stopped = app("stopped", 3);
    stopped.isRunning = false;
    auto self = app("vantorel", 0.5);
    const auto m = model(
        {
            baseline("hardware", 0.3, 5),
            app("b", 2, "Beta"),
            app("a2", 2, "Alpha"),
            app("a1", 2, "Alpha"),
            stopped,
            app("hidden", 9),
            baseline("unattributed-cpu", 0.1, 1),
            baseline("system", 0.05, 0.5),
            self,
            app("big", 7),
            baseline("unattributed-gpu-ane", 0.02, 0.25),
        },
        {"hidden", "hardware"});
    // The mixed case differs from the self row's "org.example.vantorel", yet that row is still
    // recognised, so the match ignores case.
    const auto own = std::optional<std::string_view>("ORG.EXAMPLE.VANTORel");

    // Machine watts sum every row, hidden and baseline included: 32.25 W.
    EXPECT_DOUBLE_EQ(m.machineWatts(), 5 + 2 + 2 + 2 + 3 + 9 + 1 + 0.5 + 0.5 + 7 + 0.25);
    // Watts descending, ties by name then by id; hidden and baseline rows out.
    EXPECT_EQ(ids(m.appGroups()), (IDs{"big", "stopped", "a1", "a2", "b", "vantorel"}));
    // Pool watts sum only the app groups: 7 + 3 + 2 + 2 + 2 + 0.5 = 16.5.
    EXPECT_DOUBLE_EQ(m.poolWatts(), 7 + 3 + 2 + 2 + 2 + 0.5);
    // Actionable rows drop the stopped row.
    EXPECT_EQ(ids(m.actionableGroups()), (IDs{"big", "a1", "a2", "b", "vantorel"}));
    // Only when an own bundle ID is passed does the self row leave the quit candidates.
    EXPECT_EQ(ids(m.quitCandidates(own)), (IDs{"big", "a1", "a2", "b"}));
    EXPECT_EQ(ids(m.quitCandidates()), (IDs{"big", "a1", "a2", "b", "vantorel"}));
    // 7 + 2 + 2 + 2 = 13 over the candidates without self; the low figure sums each `wattsLow`,
    // half of that, 6.5.
    EXPECT_DOUBLE_EQ(m.promisePoolWatts(own), 13);
    EXPECT_DOUBLE_EQ(m.promisePoolWattsLow(own), 6.5);
    // A hidden baseline row stays a baseline row and is never "hidden".
    EXPECT_EQ(ids(m.hiddenGroups()), (IDs{"hidden"}));
    // Baseline rows keep their input order, and the hidden "hardware" row is among them.
    EXPECT_EQ(ids(m.baselineGroups()), (IDs{"hardware", "unattributed-cpu", "system", "unattributed-gpu-ane"}));
    // 0.3 + 0.1 + 0.05 + 0.02 = 0.47.
    EXPECT_DOUBLE_EQ(m.baselineFraction(), 0.47);
    EXPECT_TRUE(m.hasBaseline());
    // These are the unattributed-cpu row (1 W) and the unattributed-gpu-ane row (0.25 W).
    EXPECT_EQ(m.cpuWithoutOwnerGroup()->watts, 1);
    EXPECT_EQ(m.unattributedGroup()->watts, 0.25);
    EXPECT_TRUE(m.poolSavingsTrusted(own));
}

TEST(ConsumptionViewModel, AWattsFigureThatIsNotANumberSortsLast) {
    auto broken = app("broken", NAN);
    const auto m = model({broken, app("small", 0.1), app("large", 3)});
    // A NaN watts figure sorts after even the 0.1 W row.
    EXPECT_EQ(ids(m.appGroups()), (IDs{"large", "small", "broken"}));
}

// Each case spoils the 5 W row while a 1 W row that passes sits behind it. The win rules are:
// active, `wattsLow` above zero, a stretch of at least 0.05 and at least three equivalent minutes.
// A failing first candidate means no win at all; the second is not tried. Untrusted savings do not
// block a win.
TEST(ConsumptionViewModel, BiggestWinLooksOnlyAtTheFirstCandidate) {
    struct Case {
        const char* what;
        void (*spoil)(Group&);
        bool expectWin;
    };
    const Case cases[] = {
        {"passes", [](Group&) {}, true},
        {"idle", [](Group& g) { g.isActive = false; }, false},
        {"no low watts", [](Group& g) { g.wattsLow = 0; }, false},
        {"no stretch", [](Group& g) { g.stretchLow.reset(); }, false},
        {"stretch below 5 %", [](Group& g) { g.stretchLow = 0.0499; }, false},
        {"stretch at 5 %", [](Group& g) { g.stretchLow = 0.05; }, true},
        {"under 3 minutes", [](Group& g) { g.equivalentMinutes = 2.99; }, false},
        {"at 3 minutes", [](Group& g) { g.equivalentMinutes = 3; }, true},
        // Not a candidate at all: the next one becomes the first.
        {"stopped", [](Group& g) { g.isRunning = false; }, true},
        {"untrusted savings still win", [](Group& g) { g.savingsTrusted = false; }, true},
    };
    for (const auto& c : cases) {
        auto first = app("first", 5);
        c.spoil(first);
        const auto m = model({app("second", 1), first});
        const auto win = m.biggestWin();
        EXPECT_EQ(win.has_value(), c.expectWin) << c.what;
        if (!c.expectWin) continue;
        // A stopped row is no candidate, so the 1 W row becomes the first and wins.
        EXPECT_EQ(win->id, first.isRunning ? "first" : "second") << c.what;
    }
    // This application never wins, even as the largest.
    const auto m = model({app("second", 1), app("vantorel", 5)});
    EXPECT_EQ(m.biggestWin(std::string_view("org.example.vantorel"))->id, "second");
}

// Unlike biggestWin, `minutesBack` also refuses untrusted savings, as well as stopped rows and the
// app's own row. When every test passes it returns the row's equivalent minutes, 5. A self match
// on any one of the bundle IDs, in any case, suffices.
TEST(ConsumptionViewModel, MinutesBackAndSelf) {
    struct Case {
        const char* what;
        void (*spoil)(Group&);
        std::optional<double> minutes;
    };
    const Case cases[] = {
        {"passes", [](Group&) {}, 5},
        {"stopped", [](Group& g) { g.isRunning = false; }, std::nullopt},
        {"idle", [](Group& g) { g.isActive = false; }, std::nullopt},
        {"untrusted", [](Group& g) { g.savingsTrusted = false; }, std::nullopt},
        {"no low watts", [](Group& g) { g.wattsLow = -1; }, std::nullopt},
        {"small stretch", [](Group& g) { g.stretchLow = 0.01; }, std::nullopt},
        {"short", [](Group& g) { g.equivalentMinutes = 1; }, std::nullopt},
        {"this application", [](Group& g) { g.bundleIDs = {"x", "Org.Example.Vantorel"}; }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto g = app("first", 5);
        c.spoil(g);
        EXPECT_EQ(g.minutesBack(std::string_view("org.example.vantorel")), c.minutes) << c.what;
    }
    // `isSelf` wants an exact, case-insensitive match. A missing or empty ID never matches, and
    // neither does a longer ID that merely starts with the row's.
    const auto self = app("vantorel", 1);
    EXPECT_TRUE(self.isSelf(std::string_view("ORG.EXAMPLE.VANTOREL")));
    EXPECT_FALSE(self.isSelf(std::nullopt));
    EXPECT_FALSE(self.isSelf(std::string_view("")));
    EXPECT_FALSE(self.isSelf(std::string_view("org.example.vantorel.helper")));
    EXPECT_FALSE(Group{}.isSelf(std::string_view("")));
}

// Trust needs every quit candidate trusted. Hidden rows are no longer candidates, and a model with
// no candidates is not trusted.
TEST(ConsumptionViewModel, PoolSavingsTrustNeedsEveryCandidate) {
    auto untrusted = app("b", 1);
    untrusted.savingsTrusted = false;
    EXPECT_TRUE(model({app("a", 2), app("c", 1)}).poolSavingsTrusted());
    EXPECT_FALSE(model({app("a", 2), untrusted}).poolSavingsTrusted());
    // Untrusted but hidden: no longer a candidate.
    EXPECT_TRUE(model({app("a", 2), untrusted}, {"b"}).poolSavingsTrusted());
    EXPECT_FALSE(model({baseline("hardware", 1, 4)}).poolSavingsTrusted());
}

// Of the six rows, snapshots are kept only for "a" and "b", in input order. The row without a
// projection, the stopped row, the unattributed baseline row (even with a projection) and the self
// row are dropped. Minutes come from `equivalentMinutes`, watts from the row's watts, and every
// snapshot carries the same instant.
TEST(ConsumptionViewModel, PromiseSnapshots) {
    auto noProjection = app("plain", 1);
    noProjection.hasProjection = false;
    auto stopped = app("stopped", 1);
    stopped.isRunning = false;
    auto unattributed = baseline("unattributed-cpu", 0.1, 1);
    unattributed.hasProjection = true;
    auto b = app("b", 2);
    b.equivalentMinutes = 7;
    const Instant at = Instant::fromSeconds(1'700'000'000);
    const auto promises = ConsumptionViewModel::promiseSnapshots(
        {app("a", 3), noProjection, stopped, unattributed, app("vantorel", 4), b}, at,
        std::string_view("org.example.vantorel"));
    const std::vector<PassiveReceiptService::ShownPromise> expected{
        {.name = "a", .bundleIDs = {"org.example.a"}, .minutes = 5, .watts = 3, .at = at},
        {.name = "b", .bundleIDs = {"org.example.b"}, .minutes = 7, .watts = 2, .at = at},
    };
    EXPECT_EQ(promises, expected);
}

// Period watts are period power times share: a 8 × 0.25 = 2, hardware 8 × 0.5 = 4 and hidden 8 ×
// 0.1 = 0.8. Hidden rows stay in the period, and the hardware breakdown is carried over.
TEST(ConsumptionViewModel, AsPeriodTakesWattsFromThePeriodPower) {
    auto a = app("a", 100); // its own watts are ignored
    a.consumedFraction = 0.25;
    a.spentMinutes = 12;
    a.iconPath = "/usr/share/applications/a.desktop";
    auto hw = baseline("hardware", 0.5, 0);
    hw.breakdown = {{.id = "display", .name = "Display", .watts = 2}};
    auto m = model({a, hw, app("hidden", 1)}, {"hidden"});
    m.periodWatts = 8;
    m.coveredMinutes = 30;
    const auto period = m.asPeriod();
    EXPECT_EQ(period.coveredMinutes, 30);
    EXPECT_EQ(period.periodWatts, 8);
    const std::vector<PeriodConsumption::Group> expected{
        {.id = "a", .name = "a", .iconPath = a.iconPath, .consumedFraction = 0.25, .spentMinutes = 12, .watts = 2},
        {.id = "hardware", .name = "hardware", .consumedFraction = 0.5, .watts = 4, .isHardware = true,
         .breakdown = hw.breakdown},
        {.id = "hidden", .name = "hidden", .consumedFraction = 0.1, .watts = 0.8},
    };
    EXPECT_EQ(period.groups, expected);
    double sum = 0;
    for (const auto& g : period.groups) sum += g.watts;
    EXPECT_DOUBLE_EQ(sum, 8 * (0.25 + 0.5 + 0.1));
}

TEST(PeriodConsumption, BaselineSplit) {
    struct Case {
        const char* what;
        std::vector<PeriodConsumption::Group> groups;
        double baseline;
        double screenAndSystem;
    };
    using G = PeriodConsumption::Group;
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"hardware only", {G{.id = "hardware", .consumedFraction = 0.4, .isHardware = true}}, 0.4, 0.4},
        {"all three",
         {G{.id = "hardware", .consumedFraction = 0.3, .isHardware = true},
          G{.id = "unattributed-cpu", .consumedFraction = 0.1, .isUnattributed = true},
          G{.id = "unattributed-gpu-ane", .consumedFraction = 0.05, .isUnattributed = true},
          G{.id = "app", .consumedFraction = 0.55}},
         0.45,
         0.3},
        // Rows named as baseline but not flagged still come off: below 0.
        {"unflagged unattributed rows",
         {G{.id = "unattributed-cpu", .consumedFraction = 0.1}, G{.id = "system", .consumedFraction = 0.02,
                                                                    .isSystem = true}},
         0.02,
         -0.08},
    };
    for (const auto& c : cases) {
        const PeriodConsumption p{.groups = c.groups};
        EXPECT_DOUBLE_EQ(p.baselineFraction(), c.baseline) << c.what;
        EXPECT_EQ(p.hasBaseline(), c.baseline > 0) << c.what;
        EXPECT_NEAR(p.screenAndSystemFraction(), c.screenAndSystem, 1e-12) << c.what;
    }
}

// Converting a live item keeps id, name, icon and share, and leaves the group's watts at their
// default.
TEST(PeriodConsumption, GroupFromALiveItemDropsItsWatts) {
    const LiveConsumption::Item item{.id = "a", .name = "Alpha", .iconPath = "/p", .consumedFraction = 0.3,
                                     .watts = 4};
    EXPECT_EQ(PeriodConsumption::Group::live(item),
              (PeriodConsumption::Group{.id = "a", .name = "Alpha", .iconPath = "/p", .consumedFraction = 0.3}));
}

namespace {

// Two items sharing 0.7 of the pool, seven groups in all, and 300 measured seconds, which the live
// model reports as five minutes.
LiveShares shares(double poolFraction) {
    return LiveShares{.items = {{.id = "a", .name = "Alpha", .iconPath = "/apps/alpha.desktop",
                                 .consumedFraction = 0.5},
                                {.id = "b", .name = "Beta", .consumedFraction = 0.2}},
                      .totalGroups = 7,
                      .poolFraction = poolFraction,
                      .measuredSeconds = 300};
}

} // namespace

// A model comes back only for positive, finite machine watts and at least one share. Each row's
// watts are its share times 10 W: 0.5 gives 5 and 0.2 gives 2. A pool below 1 adds a "Screen and
// system" hardware row for the rest, e.g. 1 − 0.7 = 0.3, or 3 W. A pool of 1 or above adds none.
TEST(ConsumptionViewModel, FromLive) {
    std::vector<std::string> asked;
    // Records every path the model asks about and reports it as not running.
    const auto liveness = [&](const std::string& path) {
        asked.push_back(path);
        return false;
    };
    struct Case {
        const char* what;
        LiveShares shares;
        std::optional<double> watts;
        bool expectModel;
        std::optional<double> rest;
    };
    const Case cases[] = {
        {"no watts", shares(0.7), std::nullopt, false, std::nullopt},
        {"zero watts", shares(0.7), 0, false, std::nullopt},
        {"negative watts", shares(0.7), -3, false, std::nullopt},
        {"watts not a number", shares(0.7), NAN, false, std::nullopt},
        {"no shares", LiveShares{.poolFraction = 0.7}, 10, false, std::nullopt},
        {"pool of 0.7", shares(0.7), 10, true, 0.3},
        {"pool of 1", shares(1), 10, true, std::nullopt},
        {"pool above 1", shares(1.2), 10, true, std::nullopt},
    };
    for (const auto& c : cases) {
        asked.clear();
        const auto m = ConsumptionViewModel::fromLive(c.shares, c.watts, liveness);
        ASSERT_EQ(m.has_value(), c.expectModel) << c.what;
        if (!m) continue;
        const auto& groups = m->groupList();
        ASSERT_EQ(groups.size(), c.rest ? 3u : 2u) << c.what;
        // Row "a" has a bundle path, and the liveness check says no, so it is not marked running.
        EXPECT_EQ(groups[0], Group::live("a", "Alpha", "/apps/alpha.desktop", 0.5, 5, false, false)) << c.what;
        // A share without a bundle path counts as running without asking.
        EXPECT_EQ(groups[1], Group::live("b", "Beta", std::nullopt, 0.2, 2, false, true)) << c.what;
        EXPECT_EQ(asked, (std::vector<std::string>{"/apps/alpha.desktop"})) << c.what;
        if (c.rest) {
            const auto& hw = groups[2];
            EXPECT_EQ(hw.id, "hardware");
            EXPECT_EQ(hw.name, "Screen and system");
            EXPECT_TRUE(hw.isHardware && hw.isRunning && hw.isActive);
            EXPECT_NEAR(hw.consumedFraction, *c.rest, 1e-12);
            EXPECT_NEAR(hw.appEnergyFraction, *c.rest, 1e-12);
            EXPECT_NEAR(hw.watts, *c.rest * 10, 1e-12);
            EXPECT_EQ(hw.wattsLow, hw.watts);
        }
        // All three figures come from the live shares and machine watts: 300 s becomes 5 minutes,
        // and the period power is the 10 W given.
        EXPECT_EQ(m->coveredMinutes, 5);
        EXPECT_EQ(m->horizonMinutes, 5);
        EXPECT_EQ(m->periodWatts, 10);
        EXPECT_TRUE(m->excludedKeys.empty());
        EXPECT_FALSE(m->poolStretchLow || m->poolStretchHigh);
    }
    // A live group takes its share as the app energy fraction and its watts as `wattsLow`. It is
    // active and ongoing, has no projection or trusted savings, and carries no ids, processes,
    // breakdown or minutes.
    const auto g = Group::live("a", "Alpha", "/p", 0.4, 2, false, true);
    EXPECT_EQ(g.appEnergyFraction, 0.4);
    EXPECT_EQ(g.wattsLow, 2);
    EXPECT_TRUE(g.isActive && !g.hasProjection && !g.savingsTrusted && !g.isBaseline());
    EXPECT_EQ(g.activity, AppActivity::ongoing);
    EXPECT_TRUE(g.bundleIDs.empty() && g.pids.empty() && g.processes.empty() && g.breakdown.empty());
    EXPECT_EQ(g.equivalentMinutes + g.equivalentMinutesHigh + g.spentMinutes, 0);
}

TEST(LiveConsumption, FreshSharesOnly) {
    LiveSampleService service;
    const Instant t0 = Instant::fromSeconds(1'700'000'000);
    // Before any update there is nothing to read.
    EXPECT_EQ(LiveConsumption::fresh(service, t0, 10), std::nullopt);
    service.update(shares(0.7), t0);
    // Shares 30 s old are fresh; each item's watts are its share times the 10 W passed in.
    const auto live = LiveConsumption::fresh(service, t0.addingSeconds(30), 10);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->totalGroups, 7);
    EXPECT_EQ(live->measuredSeconds, 300);
    const std::vector<LiveConsumption::Item> expected{
        {.id = "a", .name = "Alpha", .iconPath = "/apps/alpha.desktop", .consumedFraction = 0.5, .watts = 5},
        {.id = "b", .name = "Beta", .consumedFraction = 0.2, .watts = 2},
    };
    EXPECT_EQ(live->items, expected);
    const auto withoutWatts = LiveConsumption::fresh(service, t0.addingSeconds(30), std::nullopt);
    ASSERT_TRUE(withoutWatts);
    EXPECT_EQ(withoutWatts->items[0].watts, std::nullopt);
    // Stale shares give nothing.
    EXPECT_EQ(LiveConsumption::fresh(service, t0.addingSeconds(LiveSampleService::freshSeconds + 1), 10),
              std::nullopt);
}
