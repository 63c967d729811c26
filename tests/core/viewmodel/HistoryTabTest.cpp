/*
 * Tests HistoryTab's static helpers and the totals and breakdown section builders under a pinned
 * en_US locale and Berlin time zone, so that formatted text is fixed. The sessions helper builds a
 * synthetic journal with regular gaps, and ids flattens journal entries into short comparable
 * strings. The tests cover how the journal collapses, which layout is chosen, how totals tiles
 * round and format, and how the breakdown groups apps.
 */
#include <gtest/gtest.h>

#include <limits>

#include "StatsTestSupport.h"
#include "core/viewmodel/HistoryTab.h"
#include "core/viewmodel/PeriodBreakdownSection.h"
#include "core/viewmodel/PeriodTotalsSection.h"

namespace vantorel {
namespace {

using stats_test::utc;

class HistoryTabTest : public ::testing::Test {
protected:
    // The locale stays pinned for the whole lifetime of each test.
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin")};
};

// Newest first, each two hours long with a two-hour gap before it.
std::vector<SessionSummary> sessions(int n) {
    std::vector<SessionSummary> out;
    const Instant base = utc("2025-03-12T20:00:00Z");
    for (int i = 0; i < n; ++i) {
        // Session i starts 4·i hours before 20:00Z. For example, s1 runs from 16:00 to 18:00,
        // which leaves a two-hour gap up to s0.
        const Instant start = base.addingSeconds(-4.0 * 3600 * i);
        auto s = stats_test::session("s" + std::to_string(i), start, start.addingSeconds(7200), 7200);
        s.startChargePercent = 90;
        s.endChargePercent = 70;
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> ids(const std::vector<HistoryTab::Entry>& entries) {
    std::vector<std::string> out;
    // An entry becomes the first two characters of its id, "s-" or "g-", followed by the session
    // id when it has a session, so a gap always reads "g-".
    for (const auto& e : entries) out.push_back(e.id().substr(0, 2) + (e.session() ? e.session()->id : ""));
    return out;
}

TEST_F(HistoryTabTest, JournalCollapsesToThreeSessionsAndTheirGaps) {
    struct Case {
        int sessions;
        bool showsAll;
        std::vector<std::string> entries;
        bool link;
    };
    // Collapsed, three sessions show whole with no link, while five show s0 to s2 plus the gap
    // after s2 and the link. Expanded, four show all. Zero sessions give nothing. total always
    // counts every session.
    const Case cases[] = {
        {3, false, {"s-s0", "g-", "s-s1", "g-", "s-s2"}, false},
        {5, false, {"s-s0", "g-", "s-s1", "g-", "s-s2", "g-"}, true},
        {4, true, {"s-s0", "g-", "s-s1", "g-", "s-s2", "g-", "s-s3"}, true},
        {0, false, {}, false},
    };
    for (const auto& c : cases) {
        const auto journal = HistoryTab::journal(sessions(c.sessions), c.showsAll, {});
        EXPECT_EQ(ids(journal.entries), c.entries) << c.sessions << (c.showsAll ? " expanded" : "");
        EXPECT_EQ(journal.showsExpandLink, c.link) << c.sessions;
        EXPECT_EQ(journal.total, static_cast<std::size_t>(c.sessions));
    }
    const auto entries = HistoryTab::entries(sessions(2), std::nullopt);
    ASSERT_EQ(entries.size(), 3u);
    // The gap's id carries 18:00Z, the end of s1, where the gap before s0 begins.
    EXPECT_EQ(entries[1].id(), "g-2025-03-12T18:00:00Z") << "the gap before the newest session";
}

TEST_F(HistoryTabTest, LayoutFollowsSessionsAndJournalStart) {
    // No sessions and no journal start gives firstRun, a start without sessions gives emptyPeriod,
    // and any session gives full. The note appears only once skippedCount is nonzero.
    EXPECT_EQ(HistoryTab::layout({}, std::nullopt), HistoryTab::Layout::firstRun);
    EXPECT_EQ(HistoryTab::layout({}, utc("2025-01-01T00:00:00Z")), HistoryTab::Layout::emptyPeriod);
    EXPECT_EQ(HistoryTab::layout(sessions(1), std::nullopt), HistoryTab::Layout::full);
    EXPECT_EQ(HistoryTab::sinceText(utc("2025-03-01T12:00:00Z")), "Journal kept since March 1");
    PeriodTotals totals;
    EXPECT_FALSE(HistoryTab::noteText(totals));
    totals.skippedCount = 2;
    EXPECT_TRUE(HistoryTab::noteText(totals));
}

TEST_F(HistoryTabTest, TotalsTilesRoundFullChargesHalfAwayFromZero) {
    struct Case {
        double points;
        std::string value, detail;
    };
    // The middle tile is charge points over 100, rounded half away from zero: 149 gives 1, 150
    // gives 2. An infinite total shows a dash in both value and detail.
    const Case cases[] = {{149, "1", "149% of charge used in total"},
                          {150, "2", "150% of charge used in total"},
                          {0, "0", "0% of charge used in total"},
                          {std::numeric_limits<double>::infinity(), "\u2014", "\u2014"}};
    for (const auto& c : cases) {
        PeriodTotals t;
        t.chargeDropPoints = c.points;
        t.days = 7;
        const auto tiles = PeriodTotalsSection::tiles(t);
        ASSERT_EQ(tiles.size(), 3u);
        EXPECT_EQ(tiles[1].value, c.value) << c.points;
        EXPECT_EQ(tiles[1].detail, c.detail) << c.points;
    }
    // 5400 s over 3 days gives 1 hr, 30 min in total and 30 min a day, and 90 points over 3 days
    // gives 30%. With zero days the detail reads 0%.
    PeriodTotals t;
    t.measuredSeconds = 5400;
    t.days = 3;
    t.chargeDropPoints = 90;
    const auto tiles = PeriodTotalsSection::tiles(t);
    EXPECT_EQ(tiles[0].value, "1 hr, 30 min");
    EXPECT_EQ(tiles[2].value, "30 min");
    EXPECT_EQ(tiles[2].detail, "and 30% of charge");
    t.days = 0;
    EXPECT_EQ(PeriodTotalsSection::tiles(t)[2].detail, "and 0% of charge");
}

TEST_F(HistoryTabTest, BreakdownShowsTwoAppsAndSumsTheRest) {
    PeriodTotals t;
    for (int i = 0; i < 7; ++i)
        t.apps.push_back({.name = "App" + std::to_string(i), .iconPath = std::nullopt, .share = 0.05, .minutes = 10.0 * (7 - i)});
    t.measuredSeconds = 7200;
    t.baselineShare = 0.25;
    // Collapsed, App0 and App1 stay, and App2 to App6 fold into Other: 150 minutes and 5 × 0.05 =
    // 25%. A baseline share of 0.25 of 7200 s is 1800 s, shown as 30 min.
    const auto c = PeriodBreakdownSection::content(t, "7 days", false);
    EXPECT_EQ(c.title, "Where it went over 7 days");
    ASSERT_EQ(c.apps.size(), 3u);
    EXPECT_TRUE(c.hasOtherRow);
    EXPECT_EQ(c.apps[2].title, "Other (5)");
    EXPECT_EQ(c.apps[2].value, "2 hr, 30 min") << "50+40+30+20+10 minutes";
    EXPECT_EQ(c.apps[2].caption, "25%");
    EXPECT_FALSE(c.showsCollapseLink);
    ASSERT_TRUE(c.baseline);
    EXPECT_EQ(c.baseline->value, "30 min");

    const auto expanded = PeriodBreakdownSection::content(t, "7 days", true);
    EXPECT_EQ(expanded.apps.size(), 7u);
    EXPECT_TRUE(expanded.showsCollapseLink);

    // With only two apps there is no Other row, and a zero baseline share gives no baseline row.
    t.apps.resize(2);
    t.baselineShare = 0;
    const auto two = PeriodBreakdownSection::content(t, "7 days", false);
    EXPECT_EQ(two.apps.size(), 2u);
    EXPECT_FALSE(two.hasOtherRow);
    EXPECT_FALSE(two.baseline);
}

} // namespace
} // namespace vantorel
