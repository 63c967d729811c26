/*
 * Tests the StatsOverview helpers that turn ten-minute StatsBucket records into chart bars and a
 * watt scale, label a bucket's time range, filter and sort consumption groups, choose between
 * window and period lists, filter sessions by period and look up a selected application. The
 * helpers bucket, group, list and counted build fixtures around the fixed instant kT, so each
 * expectation can be traced by hand.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/viewmodel/StatsOverview.h"

namespace vantorel {
namespace {

using stats_test::utc;

const Instant kT = utc("2025-03-01T10:00:00Z");

// Builds a 600-second bucket starting startMinutes after kT, with the baseline as whatever the
// total leaves over the apps. For example, bucket(0, 5, 3, 1800) gives appWh 3 and baselineWh 2,
// measured over half an hour.
StatsBucket bucket(double startMinutes, double totalWh, double appWh, double measuredSeconds) {
    StatsBucket b;
    b.id = kT.addingSeconds(startMinutes * 60);
    b.end = b.id.addingSeconds(600);
    b.appWh = appWh;
    b.baselineWh = totalWh - appWh;
    b.measuredSeconds = measuredSeconds;
    return b;
}

// Bars come out as fractions of the tallest bucket's watts. The first bucket is 5 Wh over 1800 s,
// which is 10 W and so the peak; its apps (3 Wh, or 6 W) give 0.6 and its baseline (4 W) gives
// 0.4. The second is 5 W in all, with 1 W of apps (0.1) and 4 W of baseline (0.4).
TEST(StatsOverview, BarsAndScaleFollowTheTallestBucket) {
    // 10 W (6 W apps) and 5 W (1 W apps), each over half an hour.
    const std::vector<StatsBucket> buckets = {bucket(0, 5, 3, 1800), bucket(10, 2.5, 0.5, 1800)};
    const auto bars = StatsOverview::overviewBars(buckets);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].id, buckets[0].id);
    EXPECT_NEAR(bars[0].apps, 0.6, 1e-12);
    EXPECT_NEAR(bars[0].baseline, 0.4, 1e-12);
    EXPECT_NEAR(bars[1].apps, 0.1, 1e-12);
    EXPECT_NEAR(bars[1].baseline, 0.4, 1e-12);
    EXPECT_FALSE(bars[0].tone);
    const auto scale = StatsOverview::overviewScale(buckets);
    ASSERT_TRUE(scale);
    EXPECT_NEAR(scale->peakWatts, 10, 1e-12);
}

// Twelve ten-minute steps of which two kept no bucket (no windows, or less
// than half measured): they stay as empty columns, so the grid stays even.
TEST(StatsOverview, BucketsMissingFromTheGridStayAsEmptyColumns) {
    // Ten buckets with totals cycling 1, 2, 3 Wh; steps 4 and 7 are left out to make holes.
    std::vector<StatsBucket> buckets;
    for (int i = 0; i < 12; ++i)
        if (i != 4 && i != 7) buckets.push_back(bucket(10 * i, 1 + i % 3, 0.5, 600));
    const auto bars = StatsOverview::overviewBars(buckets);
    ASSERT_EQ(bars.size(), 12u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Every bar, filler or not, sits on the 600-second grid counted from kT.
        EXPECT_EQ(bars[i].id, kT.addingSeconds(600.0 * static_cast<double>(i))) << i;
        const bool empty = i == 4 || i == 7;
        EXPECT_EQ(bars[i].apps == 0 && bars[i].baseline == 0, empty) << i;
        // hasBucket is what tells a real bucket from a filler column, since both can have zero
        // height.
        EXPECT_EQ(StatsOverview::hasBucket(buckets, bars[i].id), !empty) << i;
    }
}

TEST(StatsOverview, AverageIsWeightedByMeasuredTime) {
    // 1 Wh over 30 min (2 W) and 1 Wh over 10 min (6 W): 2 Wh over 40 min is 3 W, not 4 W.
    const auto scale = StatsOverview::overviewScale({bucket(0, 1, 0, 1800), bucket(10, 1, 0, 600)});
    ASSERT_TRUE(scale);
    EXPECT_NEAR(scale->averageWatts, 3, 1e-12);
    // The peak is the largest single bucket: 1 Wh over 600 s is 6 W.
    EXPECT_NEAR(scale->peakWatts, 6, 1e-12);
}

TEST(StatsOverview, NoBucketsOrNoMeasuredTimeGiveNothing) {
    // Covers both an empty list and buckets with zero measured seconds, where no watts can be
    // derived; both give no bars and no scale.
    for (const auto& buckets : {std::vector<StatsBucket>{}, std::vector{bucket(0, 1, 0, 0), bucket(10, 2, 1, 0)}}) {
        EXPECT_TRUE(StatsOverview::overviewBars(buckets).empty());
        EXPECT_FALSE(StatsOverview::overviewScale(buckets));
    }
}

// Berlin is UTC+1 in March, so kT reads as 11:00. A time equal to a bucket's id gives its range up
// to the end; kT plus 60 s lies inside the bucket but is not its id, so it gives only the single
// time.
TEST(StatsOverview, RangeLabelOfABucketOrASingleTime) {
    const LocaleContext berlin("de_DE", "Europe/Berlin");
    const std::vector<StatsBucket> buckets = {bucket(0, 1, 0, 600)};
    EXPECT_EQ(StatsOverview::bucketRangeLabel(buckets, kT, berlin), "11:00\u201311:10");
    EXPECT_EQ(StatsOverview::bucketRangeLabel(buckets, kT.addingSeconds(60), berlin), "11:01");
}

ConsumptionViewModel::Group group(std::string id, std::string name, double fraction) {
    ConsumptionViewModel::Group g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.consumedFraction = fraction;
    return g;
}

// Wraps the groups in a grouped list; watts sets the list's periodWatts, used by the period form's
// watt figures.
ConsumptionViewModel list(std::vector<ConsumptionViewModel::Group> groups, double watts = 0) {
    ConsumptionViewModel m;
    m.kind = ConsumptionViewModel::Kind::makeGrouped(std::move(groups));
    m.periodWatts = watts;
    return m;
}

// Hardware, system and unattributed groups are dropped, and the rest are sorted by fraction,
// largest first. The three 0.1 ties come out as Archive, then the two Editors ordered by id (a
// before b).
TEST(StatsOverview, GroupsAreApplicationsOnlyLargestFirst) {
    auto hardware = group("hardware", "Backlight", 0.5);
    hardware.isHardware = true;
    auto system = group("system", "System", 0.4);
    system.isSystem = true;
    auto unattributed = group("unattributed-cpu", "Background", 0.3);
    unattributed.isUnattributed = true;
    const auto rows = StatsOverview::overviewGroups(
        list({group("b", "Editor", 0.1), hardware, group("c", "Browser", 0.2), system, unattributed,
              group("a", "Editor", 0.1), group("d", "Archive", 0.1)})
            .asPeriod());
    std::vector<std::string> ids;
    for (const auto& g : rows) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "d", "a", "b"}));
}

// The window list takes the chosen bucket, else the stats list, else the popover list. The period
// list ignores the bucket and takes the stats list, else the popover list.
TEST(StatsOverview, ChosenBucketMovesTheWindowListButNotThePeriodList) {
    const auto popover = list({group("p", "Popover", 1)});
    const auto scope = list({group("s", "Scope", 1)});
    const auto chosen = list({group("b", "Bucket", 1)});
    struct Case {
        std::optional<ConsumptionViewModel> bucket, stats;
        const char* window;
        const char* period;
    } cases[] = {
        {std::nullopt, std::nullopt, "p", "p"},
        {std::nullopt, scope, "s", "s"},
        {chosen, scope, "b", "s"},
        {chosen, std::nullopt, "b", "p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatsOverview::windowConsumption(c.bucket, c.stats, popover).groups[0].id, c.window);
        EXPECT_EQ(StatsOverview::periodConsumption(c.stats, popover).groups[0].id, c.period);
    }
    // The period form's watts are the share of the list's power.
    const auto shown = StatsOverview::windowConsumption(list({group("x", "X", 0.25)}, 8), std::nullopt, popover);
    EXPECT_EQ(shown.groups[0].watts, 2);
}

// A one-hour session using 10 Wh and falling from 90% to 70%, with the given top apps.
SessionSummary counted(std::string id, Instant start, std::vector<SessionApp> apps) {
    auto s = stats_test::session(std::move(id), start, start.addingSeconds(3600), 3600);
    s.energyWh = 10;
    s.startChargePercent = 90;
    s.endChargePercent = 70;
    s.topApps = std::move(apps);
    return s;
}

// A week is 604800 s and a month is 2592000 s back from now. A session starting exactly on that
// bound is counted, and one a second earlier is not.
TEST(StatsOverview, PeriodStartsAreInclusive) {
    const Instant now = utc("2025-04-01T00:00:00Z");
    const std::vector<SessionSummary> sessions = {
        counted("new", now.addingSeconds(-3600), {}),
        counted("week", now.addingSeconds(-604'800), {}),
        counted("month", now.addingSeconds(-2'592'000), {}),
        counted("old", now.addingSeconds(-2'592'001), {}),
    };
    struct Case {
        StatsPeriod period;
        std::vector<std::string> ids;
    } cases[] = {
        {{StatsPeriod::week}, {"new", "week"}},
        {{StatsPeriod::month}, {"new", "week", "month"}},
        {{StatsPeriod::allTime}, {"new", "week", "month", "old"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        for (const auto& s : StatsOverview::sessionsInPeriod(sessions, c.period, now)) ids.push_back(s.id);
        EXPECT_EQ(ids, c.ids) << c.period.rawValue();
    }
}

// No name gives no result. A name found in the period's sessions takes its icon from their topApps
// and counts its appearances. A name not found still gives an entry, with no icon and zero
// appearances.
TEST(StatsOverview, SelectedApplicationTakesItsIconFromThePeriodList) {
    const Instant now = utc("2025-04-01T00:00:00Z");
    const std::vector<SessionSummary> sessions = {
        counted("s1", now.addingSeconds(-7200), {SessionApp{"Editor", "/icons/editor.svg", 0.5}}),
    };
    const StatsPeriod month{StatsPeriod::month};
    EXPECT_FALSE(StatsOverview::selectedPeriodApp(std::nullopt, sessions, std::nullopt, month, now));
    const auto editor = StatsOverview::selectedPeriodApp("Editor", sessions, std::nullopt, month, now);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->iconPath, "/icons/editor.svg");
    EXPECT_EQ(editor->appearanceCount(), 1);
    const auto unknown = StatsOverview::selectedPeriodApp("Player", sessions, std::nullopt, month, now);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->iconPath);
    EXPECT_EQ(unknown->appearanceCount(), 0);

    // The totals count the single session, and days must match what StatsPeriod::days gives for
    // the same two instants.
    const auto totals = StatsOverview::periodTotals(sessions, now.addingSeconds(-86'400 * 3), month, now);
    EXPECT_EQ(totals.sessionCount, 1);
    EXPECT_EQ(totals.days, StatsPeriod{StatsPeriod::month}.days(now.addingSeconds(-86'400 * 3), now));
}

} // namespace
} // namespace vantorel
