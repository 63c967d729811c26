/*
 * Tests HistoryPeriod's three cases, their raw values, ordering and hashing, and
 * ConsumptionModelBuilder, which turns energy windows and aggregation rows into a consumption view
 * model. ScriptedAggregation returns fixed rows and records what the builder passes it. That lets
 * the tests check the floor bounds, the minimum window count, the promise base and each stretch
 * request. Fixture owns every dependency and makes a new builder on each call, reading the display
 * state through a callback so a test can change it between builds.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/pipeline/FloorRegressionStore.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Preferences.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/HistoryPeriod.h"

using namespace vantorel;

namespace {

// Hands back fixed rows and remembers what it was asked.
class ScriptedAggregation final : public EnergyAggregationServiceProtocol {
public:
    // Rows returned from every historicalGroupImpact call, and the horizon returned for any
    // non-empty window list.
    std::vector<GroupHistoricalImpact> rows;
    double horizon = 0;

    // Mutable so the const overrides can record their arguments; askedMinWindows starts at -1 so a
    // call that never happened stays visible.
    mutable std::optional<FloorBounds> askedBounds;
    mutable int askedMinWindows = -1;
    mutable std::optional<double> askedPromiseBase;
    mutable std::size_t askedWindowCount = 0;
    // One stretchFactor call's inputs, compared field by field.
    struct Stretch {
        double systemW, processW, floorWatts;
        bool operator==(const Stretch&) const = default;
    };
    mutable std::vector<Stretch> stretches;

    double horizonMinutes(const std::vector<EnergyWindow>& windows) const override {
        return windows.empty() ? 0 : horizon;
    }
    std::optional<double> stretchFactor(double systemW, double processW, double floorWatts) const override {
        stretches.push_back({systemW, processW, floorWatts});
        // The negated comparison also returns nothing for a NaN difference, not just for zero or a
        // negative one. Otherwise 14 W against 4 W gives 4 / 10.
        if (!(systemW - processW > 0)) return std::nullopt;
        return processW / (systemW - processW);
    }
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                             std::optional<FloorBounds> floorBounds, int minWindows,
                                                             std::optional<double> promiseBaseMinutes) const override {
        askedBounds = floorBounds;
        askedMinWindows = minWindows;
        askedPromiseBase = promiseBaseMinutes;
        askedWindowCount = windows.size();
        return rows;
    }
    // Returns zero for any group and windows.
    double groupEnergyWh(const std::vector<EnergyWindow>&, const std::string&) const override { return 0; }
};

// A completed window of the given length and energy, valid unless told otherwise.
EnergyWindow builderWindow(double seconds, double wh, bool valid = true) {
    EnergyWindow w;
    w.durationSeconds = seconds;
    w.totalEnergyWh = wh;
    w.isMeasurementValid = valid;
    w.isCompleted = true;
    return w;
}

// A regression whose floor is trustworthy for the configuration "false|5".
void teachFloor(FloorRegressionStore& store, const std::string& configuration) {
    // Records 120 points whose state of charge steps through 0 to 5.5 in halves. Each value is 5 W
    // plus that state plus 0, 0.05 or 0.1, the third argument alternates 0 and 1, and durations
    // run from 0 to 119 s.
    for (int i = 0; i < 120; ++i) {
        const double soc = (i % 12) * 0.5;
        store.recordPoint(soc, 5.0 + soc + 0.05 * (i % 3), i % 2, configuration, durationFromSeconds(i));
    }
}

// The session's applications, counting how often they are read.
struct Session final : ApplicationScopes {
    std::vector<RunningApplication> applications;
    int reads = 0;
    // Replaces the running list with one entry per id, all under pid 100.
    void run(const std::vector<std::string>& ids) {
        applications.clear();
        for (const auto& id : ids) applications.push_back({100, id, std::nullopt});
    }
    // Counts each read, so a test can check that the builder reads the session once per groups
    // call.
    std::vector<RunningApplication> runningApplications() override {
        ++reads;
        return applications;
    }
    std::optional<std::int32_t> responsiblePID(std::int32_t) override { return std::nullopt; }
};

struct Fixture {
    MemoryPreferences prefs;
    ScriptedAggregation aggregation;
    LiveBatteryService battery;
    FloorRegressionStore floors{prefs};
    // This default display state, backlight at 50 of 100 with no external display, is the one
    // whose key the tests teach as "false|5".
    DisplayState display{.backlightMicroAmps = 50, .backlightMaxMicroAmps = 100};
    Session session;
    FixtureProcessProbe probe;
    std::optional<std::string> own{};
    // Cleared to build without a floor store, which then yields no bounds.
    bool withFloorStore = true;

    // The returned builder refers to this fixture's members, so the fixture must outlive it.
    ConsumptionModelBuilder builder() {
        return ConsumptionModelBuilder({
            .aggregation = aggregation,
            .liveBattery = battery,
            .hiddenApps = HiddenAppsStore(prefs),
            .floorRegression = withFloorStore ? &floors : nullptr,
            .displayState = [this] { return display; },
            .applications = &session,
            .probe = &probe,
            .ownBundleID = own,
        });
    }
};

} // namespace

// The three periods come in fixed order. Raw value and id are minutes and interval is seconds, and
// fromRaw accepts only the three exact minute counts.
TEST(HistoryPeriod, CasesRawValuesAndIntervals) {
    struct Case {
        HistoryPeriod period;
        int raw;
        double interval;
    };
    const Case cases[] = {{HistoryPeriod::thirtyMinutes, 30, 1800},
                          {HistoryPeriod::oneHour, 60, 3600},
                          {HistoryPeriod::fourHours, 240, 14400}};
    ASSERT_EQ(HistoryPeriod::allCases().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(HistoryPeriod::allCases()[i], c.period);
        EXPECT_EQ(c.period.rawValue(), c.raw);
        EXPECT_EQ(c.period.id(), c.raw);
        EXPECT_EQ(c.period.interval(), c.interval);
        EXPECT_EQ(HistoryPeriod::fromRaw(c.raw), c.period);
    }
    EXPECT_EQ(HistoryPeriod::maxInterval, 14400);
    // A default-constructed period is thirty minutes.
    EXPECT_EQ(HistoryPeriod{}, HistoryPeriod::thirtyMinutes);
    // Seconds values such as 1800 and near misses such as 29 and 31 are all rejected.
    for (const int raw : {0, -30, 29, 31, 120, 1800, 14400})
        EXPECT_EQ(HistoryPeriod::fromRaw(raw), std::nullopt) << raw;
}

// Order follows minutes, a set drops the duplicate, and the hash equals that of the raw minute
// count, 60 for one hour.
TEST(HistoryPeriod, OrdersAndHashesByMinutes) {
    EXPECT_LT(HistoryPeriod(HistoryPeriod::thirtyMinutes), HistoryPeriod::oneHour);
    EXPECT_LT(HistoryPeriod(HistoryPeriod::oneHour), HistoryPeriod::fourHours);
    const std::set<HistoryPeriod> ordered{HistoryPeriod::fourHours, HistoryPeriod::thirtyMinutes,
                                          HistoryPeriod::oneHour, HistoryPeriod::oneHour};
    EXPECT_EQ(std::vector<HistoryPeriod>(ordered.begin(), ordered.end()),
              (std::vector<HistoryPeriod>{HistoryPeriod::thirtyMinutes, HistoryPeriod::oneHour,
                                          HistoryPeriod::fourHours}));
    const std::unordered_set<HistoryPeriod> hashed{HistoryPeriod::oneHour, HistoryPeriod::oneHour,
                                                   HistoryPeriod::fourHours};
    EXPECT_EQ(hashed.size(), 2u);
    EXPECT_EQ(std::hash<HistoryPeriod>{}(HistoryPeriod::oneHour), std::hash<int>{}(60));
}

// Bounds come from the store only under the current display's key. Awake or not gives the same
// key. A backlight of 90 of 100 or one external display leads to an unlearned key and no bounds.
TEST(ConsumptionModelBuilder, FloorBoundsFollowTheDisplayConfiguration) {
    Fixture f;
    EXPECT_EQ(f.builder().floorBounds(), std::nullopt); // nothing learned yet
    teachFloor(f.floors, "false|5");
    const auto learned = f.floors.floorBounds("false|5");
    ASSERT_TRUE(learned) << "the fixture must teach a trustworthy floor";
    // The regression key leaves out whether the display is awake.
    for (const bool awake : {true, false}) {
        f.display.isDisplayOn = awake;
        // The builder hands back the learned low and high as a pair.
        EXPECT_EQ(f.builder().floorBounds(), std::make_pair(learned->low, learned->high)) << awake;
    }
    f.display.backlightMicroAmps = 90; // another brightness bucket
    EXPECT_EQ(f.builder().floorBounds(), std::nullopt);
    f.display.backlightMicroAmps = 50;
    f.display.externalDisplayCount = 1;
    EXPECT_EQ(f.builder().floorBounds(), std::nullopt);
    f.display.externalDisplayCount = 0;
    f.withFloorStore = false;
    EXPECT_EQ(f.builder().floorBounds(), std::nullopt);
}

namespace {

// Builds one process row; all processes share pid 4242, a path made from the name and 2.5 spent
// minutes, so only the arguments differ.
ProcessHistoricalImpact process(const std::string& name, double consumedPct, double appEnergyPct, bool active,
                                std::optional<double> saved, std::optional<double> savedHigh) {
    return ProcessHistoricalImpact{.name = name,
                                   .consumedPct = consumedPct,
                                   .appEnergyPct = appEnergyPct,
                                   .equivalentMinutes = 2.5,
                                   .savedMinutes = saved,
                                   .savedMinutesHigh = savedHigh,
                                   .isActive = active,
                                   .pid = 4242,
                                   .path = "/usr/bin/" + name};
}

} // namespace

// A group row's saved minutes become equivalentMinutes and its high bound equivalentMinutesHigh,
// while its equivalent minutes become spentMinutes. Percentages become fractions capped at 1, so
// 150 and 130 both give 1.
TEST(ConsumptionModelBuilder, GroupsCarryTheAggregationRows) {
    Fixture f;
    f.session.run({"org.example.Editor"});
    f.aggregation.rows = {
        GroupHistoricalImpact{
            .key = "org.example.Editor",
            .name = "Editor",
            .consumedPct = 40,
            .appEnergyPct = 150, // more than the whole: capped
            .equivalentMinutes = 12,
            .savedMinutes = 6,
            .savedMinutesHigh = 9,
            .processHistoricalImpacts = {process("editor", 30, 75, false, 4, std::nullopt),
                                         process("editor-render", 130, 25, true, std::nullopt, 2)},
            .bundleIDs = {"org.example.Editor"},
            .pids = {11, 12},
            .iconPath = "/usr/share/applications/org.example.Editor.desktop",
            .activity = AppActivity::new_,
            .savingsTrusted = true,
            .savedPctOfLife = 0.04,
            .watts = 4,
            .wattsLow = 3,
            .stretchLow = 0.1,
            .stretchHigh = 0.2,
        },
        GroupHistoricalImpact{
            .key = "hardware",
            .name = "Screen and system",
            .consumedPct = 60,
            .equivalentMinutes = 18,
            .processHistoricalImpacts = {process("idle", 1, 1, false, std::nullopt, std::nullopt)},
            .isHardware = true,
            .watts = 6,
            .wattsLow = 6,
            .breakdown = {{.id = "display", .name = "Display", .consumedWh = 1, .consumedPct = 50, .watts = 3}},
        },
    };
    const auto groups = f.builder().groups(f.aggregation.rows);
    ASSERT_EQ(groups.size(), 2u);

    const auto& editor = groups[0];
    EXPECT_EQ(editor.id, "org.example.Editor");
    EXPECT_EQ(editor.name, "Editor");
    EXPECT_EQ(editor.equivalentMinutes, 6);
    EXPECT_EQ(editor.equivalentMinutesHigh, 9);
    EXPECT_EQ(editor.spentMinutes, 12);
    EXPECT_EQ(editor.consumedFraction, 0.4);
    EXPECT_EQ(editor.appEnergyFraction, 1);
    EXPECT_TRUE(editor.isActive); // one process is
    EXPECT_TRUE(editor.hasProjection);
    EXPECT_TRUE(editor.isRunning);
    EXPECT_EQ(editor.activity, AppActivity::new_);
    EXPECT_EQ(editor.iconPath, f.aggregation.rows[0].iconPath);
    EXPECT_EQ(editor.pids, (std::vector<std::int32_t>{11, 12}));
    EXPECT_EQ(editor.savedPctOfLife, 0.04);
    EXPECT_EQ(editor.stretchLow, 0.1);
    EXPECT_EQ(editor.stretchHigh, 0.2);
    EXPECT_EQ(editor.watts, 4);
    EXPECT_EQ(editor.wattsLow, 3);
    // Missing saved figures become 0, and hasProjection holds only for the process with
    // savedMinutes. The first process has 4 with a high of 0, the second none with a high of 2.
    const std::vector<ConsumptionViewModel::Process> expectedProcesses{
        {.id = "editor", .name = "editor", .equivalentMinutes = 4, .equivalentMinutesHigh = 0, .spentMinutes = 2.5,
         .consumedFraction = 0.3, .appEnergyFraction = 0.75, .isActive = false, .hasProjection = true, .pid = 4242,
         .path = "/usr/bin/editor"},
        {.id = "editor-render", .name = "editor-render", .equivalentMinutes = 0, .equivalentMinutesHigh = 2,
         .spentMinutes = 2.5, .consumedFraction = 1, .appEnergyFraction = 0.25, .isActive = true,
         .hasProjection = false, .pid = 4242, .path = "/usr/bin/editor-render"},
    };
    EXPECT_EQ(editor.processes, expectedProcesses);

    // The hardware row has no saved minutes to project, and its breakdown passes through
    // unchanged.
    const auto& hardware = groups[1];
    EXPECT_TRUE(hardware.isHardware);
    EXPECT_FALSE(hardware.isActive);
    EXPECT_FALSE(hardware.hasProjection);
    EXPECT_EQ(hardware.equivalentMinutes, 0);
    EXPECT_FALSE(hardware.isRunning); // no identifiers, no processes
    EXPECT_EQ(hardware.breakdown, f.aggregation.rows[1].breakdown);
}

namespace {

// An application group with only key, name, identifiers and the two watt figures.
GroupHistoricalImpact app(std::string key, std::vector<std::string> bundleIDs, double watts, double wattsLow) {
    return GroupHistoricalImpact{.key = key, .name = key, .bundleIDs = std::move(bundleIDs), .watts = watts,
                                 .wattsLow = wattsLow};
}

} // namespace

TEST(ConsumptionModelBuilder, CoverageAndPowerCountOnlyUsableWindows) {
    struct Case {
        const char* what;
        std::vector<EnergyWindow> windows;
        double coveredMinutes;
        double periodWatts;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"two usable", {builderWindow(90, 0.2), builderWindow(90, 0.1)}, 3, 6},
        {"short, empty and invalid ones left out",
         {builderWindow(90, 0.2), builderWindow(29.9, 0.5), builderWindow(90, 0), builderWindow(90, 0.4, false), builderWindow(90, 0.1)},
         3,
         6},
        {"exactly 30 s counts", {builderWindow(30, 0.05)}, 0.5, 6},
        {"nothing usable", {builderWindow(20, 0.1), builderWindow(90, 0.1, false)}, 0, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.aggregation.horizon = 42;
        // Every case asks for at least two windows, which does not change coverage or power.
        const auto model = f.builder().makeConsumptionModel(c.windows, 2);
        EXPECT_DOUBLE_EQ(model.coveredMinutes, c.coveredMinutes) << c.what;
        EXPECT_DOUBLE_EQ(model.periodWatts, c.periodWatts) << c.what;
        // The horizon is the aggregation's, over every window given.
        EXPECT_EQ(f.aggregation.askedWindowCount, c.windows.size()) << c.what;
        EXPECT_EQ(model.horizonMinutes, c.windows.empty() ? 0 : 42) << c.what;
    }
}

// The promise base is the live battery's time remaining, 187 minutes here. It is absent until a
// live state arrives and whenever that state has no time left, and bounds are passed only once a
// floor is learned.
TEST(ConsumptionModelBuilder, AsksTheAggregationWithFloorMinimumAndPromiseBase) {
    Fixture f;
    const auto builder = f.builder();
    (void)builder.makeConsumptionModel({builderWindow(90, 0.2)}, 5);
    EXPECT_EQ(f.aggregation.askedMinWindows, 5);
    EXPECT_EQ(f.aggregation.askedBounds, std::nullopt);
    EXPECT_EQ(f.aggregation.askedPromiseBase, std::nullopt); // no live state yet

    teachFloor(f.floors, "false|5");
    LiveBattery live;
    live.snapshot.timeRemainingMin = 187;
    f.battery.update(live);
    (void)builder.makeConsumptionModel({builderWindow(90, 0.2)}, 2);
    EXPECT_EQ(f.aggregation.askedMinWindows, 2);
    // The builder was made before the floor was taught, so the bounds are looked up when the model
    // is made, not when the builder is built.
    EXPECT_EQ(f.aggregation.askedBounds, builder.floorBounds());
    EXPECT_TRUE(f.aggregation.askedBounds);
    EXPECT_EQ(f.aggregation.askedPromiseBase, 187);

    live.snapshot.timeRemainingMin.reset(); // a state without a time left
    f.battery.update(live);
    (void)builder.makeConsumptionModel({builderWindow(90, 0.2)}, 2);
    EXPECT_EQ(f.aggregation.askedPromiseBase, std::nullopt);
}

// The pool holds only running, visible application groups other than this application, here the
// editor and the player. Their low watts are paired with the high floor and their full watts with
// the low floor: 4 / (14 − 4) = 0.4 and 6 / (14 − 6) = 0.75. The machine's 14 W is the sum of
// every row's watts, 4 + 2 + 1.5 + 0.5 + 1 + 5.
TEST(ConsumptionModelBuilder, PoolStretchLeavesOutHiddenStoppedAndOwnGroups) {
    using Stretch = ScriptedAggregation::Stretch;
    Fixture f;
    f.session.run({"org.example.Editor", "org.example.Player", "org.example.Vantorel", "org.example.Hidden"});
    // The own identifier differs in case from the running one yet still excludes it, so the
    // comparison ignores case.
    f.own = "ORG.example.vantorel";
    // Hidden through a second store over the same preferences, which the builder's store then
    // reads.
    HiddenAppsStore(f.prefs).setHidden(true, "org.example.Hidden");
    f.aggregation.rows = {
        app("org.example.Editor", {"org.example.Editor"}, 4, 3),
        app("org.example.Player", {"org.example.Player"}, 2, 1),
        app("org.example.Stopped", {"org.example.Stopped"}, 1.5, 1),  // not running
        app("org.example.Vantorel", {"org.example.Vantorel"}, 0.5, 0.4), // this application
        app("org.example.Hidden", {"org.example.Hidden"}, 1, 1),      // hidden by the user
        GroupHistoricalImpact{.key = "hardware", .name = "Screen and system", .isHardware = true, .watts = 5,
                              .wattsLow = 5},
    };

    auto model = f.builder().makeConsumptionModel({builderWindow(90, 0.2)}, 2);
    // Only the hidden group is excluded; the stopped group and this application's own stay out of
    // the pool but not out of the list.
    EXPECT_EQ(model.excludedKeys, (std::set<std::string>{"org.example.Hidden"}));
    ASSERT_EQ(model.groupList().size(), 6u); // hidden rows stay in the list
    // machine 14 W; pool low 3 + 1, pool 4 + 2; no learned floor: 4.5–8.5 W.
    ASSERT_EQ(f.aggregation.stretches.size(), 2u);
    EXPECT_EQ(f.aggregation.stretches[0], (Stretch{14, 4, 8.5}));
    EXPECT_EQ(f.aggregation.stretches[1], (Stretch{14, 6, 4.5}));
    EXPECT_DOUBLE_EQ(*model.poolStretchLow, 4.0 / 10);
    EXPECT_DOUBLE_EQ(*model.poolStretchHigh, 6.0 / 8);

    // A learned floor replaces the fallback band, swapped the same way.
    teachFloor(f.floors, "false|5");
    const auto bounds = f.floors.floorBounds("false|5");
    f.aggregation.stretches.clear();
    model = f.builder().makeConsumptionModel({builderWindow(90, 0.2)}, 2);
    ASSERT_EQ(f.aggregation.stretches.size(), 2u);
    EXPECT_EQ(f.aggregation.stretches[0].floorWatts, bounds->high);
    EXPECT_EQ(f.aggregation.stretches[1].floorWatts, bounds->low);

    // Without an own identifier this application counts as a candidate.
    f.own.reset();
    f.aggregation.stretches.clear();
    (void)f.builder().makeConsumptionModel({builderWindow(90, 0.2)}, 2);
    // This application's 0.5 W now joins the pool, giving 6 + 0.5 = 6.5 W against the same 14 W
    // machine.
    EXPECT_EQ(f.aggregation.stretches[1], (Stretch{14, 6.5, bounds->low}));
}

TEST(ConsumptionModelBuilder, NoRowsGiveTheEmptyList) {
    Fixture f;
    const auto model = f.builder().makeConsumptionModel({builderWindow(90, 0.2)}, 2);
    EXPECT_TRUE(model.kind.isListEmpty());
    // With no rows there is no list and no pool to stretch.
    EXPECT_EQ(model.poolStretchLow, std::nullopt); // nothing to stretch against
    EXPECT_EQ(model.poolStretchHigh, std::nullopt);
}

// Each group's running state comes from one session read and a pid probe. Any running non-empty
// identifier means running, and non-empty identifiers that all fail mean not running even with a
// live pid. Only rows without a non-empty identifier fall back to probing pids above 0, where a
// refused probe still counts as running.
TEST(ConsumptionModelBuilder, RunningRowsFromOneReadingOfTheSession) {
    using Probe = ProcessProbe::Result;
    Fixture f;
    f.session.run({"org.example.Editor", "org.example.Player"});
    f.probe.processes = {{500, Probe::delivered}, {600, Probe::notPermitted}};
    struct Case {
        const char* what;
        std::vector<std::string> bundleIDs;
        std::vector<std::int32_t> pids;
        bool running;
    };
    const Case cases[] = {
        {"a running application", {"org.example.Editor"}, {}, true},
        {"the second identifier runs", {"org.example.Gone", "org.example.Player"}, {}, true},
        {"identifiers decide over a live pid", {"org.example.Gone"}, {500}, false},
        {"only empty identifiers: a live pid", {""}, {500}, true},
        {"someone else's process", {}, {600}, true},
        {"a pid that is gone", {}, {700}, false},
        {"pid 0 and below", {}, {0, -1}, false},
        {"nothing to go by", {}, {}, false},
    };
    std::vector<GroupHistoricalImpact> rows;
    for (const auto& c : cases)
        rows.push_back({.key = c.what, .name = c.what, .bundleIDs = c.bundleIDs, .pids = c.pids});
    const auto groups = f.builder().groups(rows);
    ASSERT_EQ(groups.size(), std::size(cases));
    for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i].isRunning, cases[i].running) << cases[i].what;
    // One read of the session serves all eight rows.
    EXPECT_EQ(f.session.reads, 1);
    // Pid 500 is probed once, for the row with only an empty identifier; the row whose identifiers
    // decide never reaches the probe, and pids 0 and -1 are never probed.
    EXPECT_EQ(f.probe.probed, (std::vector<std::int32_t>{500, 600, 700}));

    // Rows without identifiers never read the session.
    f.session.reads = 0;
    (void)f.builder().groups({rows[4], rows[5]});
    // Both rows carry pids but no identifiers, so the session is not read at all.
    EXPECT_EQ(f.session.reads, 0);

    // Without a session reader or probe nothing counts as running.
    const auto blind = ConsumptionModelBuilder({.aggregation = f.aggregation,
                                                .liveBattery = f.battery,
                                                .hiddenApps = HiddenAppsStore(f.prefs)})
                           .groups(rows);
    for (const auto& g : blind) EXPECT_FALSE(g.isRunning) << g.id;
}
