/*
 * Tests the static helpers of OverviewTab: the collapsed app list and its "Other" row, the share
 * of consumption that the shown rows leave over, which row leads and the role each row takes, the
 * baseline rows split from the non-app rest, the battery promise, the power-source checks for the
 * "now" section, session titles and captions, and adapter rows turned into groups. The locale is
 * pinned so that times and half-watt figures format the same on every machine. Groups built by the
 * helper have ids g0, g1 and so on, which the leader checks compare against.
 */
#include <gtest/gtest.h>

#include <limits>

#include "StatsTestSupport.h"
#include "core/design/PowerFormatter.h"
#include "core/viewmodel/OverviewTab.h"

namespace vantorel {
namespace {

using stats_test::utc;
using Group = PeriodConsumption::Group;

class OverviewTabTest : public ::testing::Test {
protected:
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin")};
};

std::vector<Group> groups(std::vector<double> watts) {
    std::vector<Group> out;
    for (std::size_t i = 0; i < watts.size(); ++i)
        out.push_back({.id = "g" + std::to_string(i), .name = "App " + std::to_string(i), .watts = watts[i]});
    return out;
}

TEST_F(OverviewTabTest, CollapsedListClosesWithAnOtherRowOrALink) {
    struct Case {
        const char* what;
        std::vector<double> watts;
        bool showsAll;
        std::size_t rows;
        bool hasTail;
        int hidden;
        std::string others; // as the "Other" row shows it
        bool link;
    };
    // Collapsed lists show three rows. In the "4.2" case the total is 9.4 W, while the shown rows
    // display as 4.0 + 3.0 + 2.0 = 9.0, so the rest is 0.4 and prints as "< 0.5". When the rest is
    // 0, an expand link takes the row's place; expanded lists show every row and the link, with no
    // tail.
    const Case cases[] = {
        {"3 groups never collapse", {4, 3, 2}, false, 3, false, 0, "", false},
        {"half-watt rest", {4.0, 3.0, 2.0, 0.3, 0.2}, false, 3, true, 2, "0.5", false},
        {"nothing left over: the link instead", {4.0, 3.0, 2.0, 0}, false, 3, false, 1, "", true},
        {"4.2 shows as 4.0, leaving 0.4", {4.2, 3.0, 2.0, 0.2}, false, 3, true, 1, "< 0.5", false},
        {"expanded: every row and the link", {4.0, 3.0, 2.0, 0.3, 0.2}, true, 5, false, 0, "", true},
    };
    for (const auto& c : cases) {
        const auto list = OverviewTab::appList(groups(c.watts), c.showsAll);
        EXPECT_EQ(list.shown.size(), c.rows) << c.what;
        EXPECT_EQ(list.hasTail, c.hasTail) << c.what;
        EXPECT_EQ(list.showsExpandLink, c.link) << c.what;
        if (c.hasTail) {
            EXPECT_EQ(list.hiddenCount, c.hidden) << c.what;
            // The "Other" figure is formatted with the same half-watt parts as the rows, so the
            // check compares display text.
            EXPECT_EQ(PowerFormatter::halfParts(list.othersWatts).number, c.others) << c.what;
        }
    }
    // The exact rest, 0.3 + 0.2, apart from floating-point error.
    EXPECT_NEAR(OverviewTab::appList(groups({4.0, 3.0, 2.0, 0.3, 0.2}), false).othersWatts, 0.5, 1e-9);
}

TEST_F(OverviewTabTest, LeftOverCountsShownRowsAsDisplayed) {
    // 0.3 W displays as "< 0.5" and counts 0; 1.26 displays as 1.5.
    const auto all = groups({1.26, 0.3, 0.1, 0.1});
    const auto shown = OverviewTab::visibleGroups(all, false);
    // The total is 1.76 W; the shown rows display as 1.5, 0 and 0, because figures below 0.5 count
    // as 0, so 1.76 − 1.5 = 0.26 is left over.
    EXPECT_NEAR(OverviewTab::othersFraction(all, shown), 1.76 - 1.5, 1e-9);
    // Shown rows that display above the total (5.5 + 1 + 1 against 7) give 0, not a negative
    // value.
    EXPECT_EQ(OverviewTab::othersFraction(groups({5, 1, 1}), groups({5.4, 1, 1})), 0) << "floored at 0";
    auto broken = groups({1, 1, 1, std::numeric_limits<double>::quiet_NaN()});
    // A NaN in the groups gives 0.
    EXPECT_EQ(OverviewTab::othersFraction(broken, OverviewTab::visibleGroups(broken, false)), 0);
}

TEST_F(OverviewTabTest, LeaderHoldsMoreThanHalf) {
    auto apps = groups({5, 1});
    apps[0].consumedFraction = 0.6;
    apps[1].consumedFraction = 0.1;
    const std::vector<OverviewTab::BaselineRow> baseline = {{"display", "Backlight and services", 1, 0.3, 0}};
    // g0 holds 0.6 of the consumption, more than half, so it leads and is the only row with the
    // answer role.
    const auto leader = OverviewTab::surfaceLeaderID(apps, baseline);
    EXPECT_EQ(leader, "g0");
    EXPECT_EQ(OverviewTab::role("g0", leader), DSValueRole::answer);
    EXPECT_EQ(OverviewTab::role("g1", leader), DSValueRole::context);
    EXPECT_EQ(OverviewTab::role("Backlight and services", leader), DSValueRole::context);
    EXPECT_EQ(OverviewTab::tailRole(leader), DSValueRole::context);

    apps[0].consumedFraction = 0.5;
    const auto none = OverviewTab::surfaceLeaderID(apps, baseline);
    // At exactly 0.5 nobody leads, and every row, the tail included, falls back to the answer
    // role.
    EXPECT_FALSE(none) << "exactly half leads nobody";
    EXPECT_EQ(OverviewTab::role("g1", none), DSValueRole::answer);
    EXPECT_EQ(OverviewTab::tailRole(none), DSValueRole::answer);

    const std::vector<OverviewTab::BaselineRow> heavy = {{"display", "Backlight and services", 1, 0.7, 0}};
    // Raising the baseline row from 0.3 to 0.7 makes it the leader; it is identified by its title,
    // not by its symbol.
    EXPECT_EQ(OverviewTab::surfaceLeaderID(apps, heavy), "Backlight and services");
}

TEST_F(OverviewTabTest, BaselineRowsSplitTheRest) {
    PeriodConsumption c;
    c.periodWatts = 10;
    c.coveredMinutes = 60;
    c.groups = {{.id = "app", .consumedFraction = 0.4, .watts = 4},
                {.id = "hardware", .consumedFraction = 0.4, .watts = 4, .isHardware = true},
                {.id = "unattributed-cpu", .consumedFraction = 0.15, .spentMinutes = 9, .watts = 1.5,
                 .isUnattributed = true},
                {.id = "unattributed-gpu-ane", .consumedFraction = 0.05, .spentMinutes = 3, .watts = 0.5,
                 .isUnattributed = true}};
    const auto rows = OverviewTab::baselineRows(c);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "Backlight and services");
    // The non-app share is 0.6 of 10 W, which is 6 W; taking off the two unattributed rows' 1.5 W
    // and 0.5 W leaves 4 W for the backlight row, and 24 of the 60 covered minutes.
    EXPECT_NEAR(rows[0].watts, 10 * 0.6 - 1.5 - 0.5, 1e-9);
    EXPECT_NEAR(rows[0].share, 0.4, 1e-9);
    EXPECT_NEAR(rows[0].spentMinutes, 24, 1e-9);
    EXPECT_EQ(rows[1].title, "Background work");
    EXPECT_EQ(rows[2].title, "Graphics");

    c.groups[3].watts = 0;
    EXPECT_EQ(OverviewTab::baselineRows(c).size(), 2u) << "graphics at 0 W has no row";
    c.groups.resize(1);
    // With only the app group left there is no baseline, so the section is empty.
    EXPECT_TRUE(OverviewTab::baselineRows(c).empty()) << "no baseline, no section";
}

TEST_F(OverviewTabTest, PromiseOnlyWhenTheGainShows) {
    auto battery = [](std::optional<double> tte) {
        return HeaderViewModel::onBattery({.timeToEmptyMinutes = tte, .dischargeWatts = 8});
    };
    using Kind = OverviewTab::PromiseKind;
    struct Case {
        std::optional<double> tte;
        std::optional<double> stretch;
        Kind kind;
    };
    const Case cases[] = {
        {100, 0.04, Kind::quiet}, {100, 0.05, Kind::promise}, {20, 0.1, Kind::quiet},
        {std::nullopt, 0.2, Kind::none}, {100, std::nullopt, Kind::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverviewTab::promise(battery(c.tte), c.stretch), c.kind) << c.tte.value_or(-1) << " "
                                                                         << c.stretch.value_or(-1);
    EXPECT_EQ(OverviewTab::promise(HeaderViewModel::onAC({}), 0.5), Kind::none) << "no minutes on the adapter";
}

TEST_F(OverviewTabTest, NowSectionFollowsThePowerSource) {
    ACPowerBreakdown flow;
    flow.machineWatts = 20;
    flow.adapterWatts = 0;
    // adapterFlow needs the on-AC flag, a breakdown, and adapter watts above 0.
    EXPECT_FALSE(OverviewTab::adapterFlow(true, flow)) << "adapter at 0 W";
    EXPECT_FALSE(OverviewTab::adapterFlow(true, std::nullopt)) << "stale breakdown";
    flow.adapterWatts = 30;
    EXPECT_TRUE(OverviewTab::adapterFlow(true, flow));
    EXPECT_FALSE(OverviewTab::adapterFlow(false, flow));

    EXPECT_TRUE(OverviewTab::isOnAC(HeaderViewModel::onAC({})));
    EXPECT_FALSE(OverviewTab::isOnAC(HeaderViewModel::noBattery()));

    const auto shortSession = HeaderViewModel::onBattery({.dischargeWatts = 9, .sessionMinutes = 0.5});
    const auto longSession = HeaderViewModel::onBattery({.dischargeWatts = 9, .sessionMinutes = 1});
    // Live machine watts appear only once the session has lasted a minute: 0.5 gives none, 1 gives
    // the 9 W discharge.
    EXPECT_FALSE(OverviewTab::liveMachineWatts(shortSession));
    EXPECT_EQ(OverviewTab::liveMachineWatts(longSession), 9);
}

TEST_F(OverviewTabTest, SessionHeadAndCaption) {
    const Instant now = utc("2025-03-12T12:00:00Z");
    // 09:00–11:58 UTC shows as 10:00 AM–12:58 PM in Berlin, which is UTC+1 in March before
    // daylight saving.
    const auto s = stats_test::session("s1", utc("2025-03-12T09:00:00Z"), utc("2025-03-12T11:58:00Z"));
    // The running session is shown only on battery, with both a session and a running id present.
    EXPECT_TRUE(OverviewTab::showsRunningSession(s, false, "s1"));
    EXPECT_FALSE(OverviewTab::showsRunningSession(s, true, "s1")) << "on the adapter";
    EXPECT_FALSE(OverviewTab::showsRunningSession(s, false, std::nullopt));
    EXPECT_FALSE(OverviewTab::showsRunningSession(std::nullopt, false, "s1"));

    EXPECT_EQ(OverviewTab::sessionTitle(std::nullopt, false, now), "Session");
    EXPECT_EQ(OverviewTab::sessionTitle(s, true, now), "Session \u00B7 Today 10:00\u202FAM \u2192 now");
    EXPECT_EQ(OverviewTab::sessionTitle(s, false, now),
              "Last session \u00B7 Today 10:00\u202FAM\u201312:58\u202FPM");
    EXPECT_EQ(OverviewTab::listCaption(true), "this session");
    EXPECT_EQ(OverviewTab::listCaption(false), "last session");
}

TEST_F(OverviewTabTest, FilterHeadNamesTheInterval) {
    EXPECT_EQ(OverviewTab::filterTitle(std::nullopt), "ENERGY BY APP");
    EXPECT_EQ(OverviewTab::filterTitle("14:00\u201314:15"), "Apps \u00B7 14:00\u201314:15");
}

TEST_F(OverviewTabTest, AdapterRowsBecomeGroups) {
    ACPowerBreakdown b;
    b.machineWatts = 10;
    b.rows = {{.id = "a", .name = "A", .watts = 8}, {.id = "z", .name = "Z", .watts = 0}};
    const auto rows = OverviewTab::adapterGroups(b);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    // The 0 W row is dropped, and the remaining row's fraction is its 8 W over the 10 W machine;
    // with a 0 W machine no groups can be formed.
    EXPECT_NEAR((*rows)[0].consumedFraction, 0.8, 1e-12);
    b.machineWatts = 0;
    EXPECT_FALSE(OverviewTab::adapterGroups(b));
}

} // namespace
} // namespace vantorel
