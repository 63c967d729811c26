/*
 * Checks StatsPeriod's three cases (week, month, all time). Their raw values round-trip exactly
 * and each start lies a fixed span before now. days() gives the divisor for per-day figures: it is
 * limited by the period and shortened to the recorded history.
 */
#include <gtest/gtest.h>

#include "core/analysis/StatsPeriod.h"

using namespace vantorel;

namespace {
// Fixed "now", so day counts do not drift with the clock.
const Instant now = Instant::fromSeconds(1'750'000'000);
// A negative argument gives an instant after now.
Instant daysAgo(double d) { return now.addingSeconds(-d * 86'400); }
} // namespace

TEST(StatsPeriod, CasesRawValuesAndStarts) {
    ASSERT_EQ(StatsPeriod::allCases().size(), 3u);
    EXPECT_EQ(StatsPeriod::allCases()[0].rawValue(), "week");
    EXPECT_EQ(StatsPeriod::allCases()[1].rawValue(), "month");
    EXPECT_EQ(StatsPeriod::allCases()[2].rawValue(), "allTime");
    for (auto p : StatsPeriod::allCases()) EXPECT_EQ(StatsPeriod::fromRaw(p.rawValue()), p);
    // Parsing is exact: a capitalised or empty text is rejected.
    EXPECT_EQ(StatsPeriod::fromRaw("Week"), std::nullopt);
    EXPECT_EQ(StatsPeriod::fromRaw(""), std::nullopt);

    // 604,800 s is 7 × 86,400 and 2,592,000 s is 30 days. All time has neither a start nor a fixed
    // day count.
    EXPECT_EQ(StatsPeriod{StatsPeriod::week}.start(now), now.addingSeconds(-604'800));
    EXPECT_EQ(StatsPeriod{StatsPeriod::month}.start(now), now.addingSeconds(-2'592'000));
    EXPECT_EQ(StatsPeriod{StatsPeriod::allTime}.start(now), std::nullopt);
    EXPECT_EQ(StatsPeriod{StatsPeriod::allTime}.days(), std::nullopt);

    EXPECT_EQ(StatsPeriod{StatsPeriod::week}.title(), "7 days");
    EXPECT_EQ(StatsPeriod{StatsPeriod::month}.title(), "30 days");
    EXPECT_EQ(StatsPeriod{StatsPeriod::allTime}.title(), "All time");
}

TEST(StatsPeriod, DaysDividedByFollowRecordedHistory) {
    struct Case {
        StatsPeriod::Case period;
        std::optional<Instant> since;
        int expected;
    };
    // 2.4 days of history round to 2 and 2.5 to 3. Longer history is capped at 7 or 30, while all
    // time uses it whole with a minimum of 1. No history gives the full period, or 1 for all time.
    const Case cases[] = {
        {StatsPeriod::week, daysAgo(2.4), 2},
        {StatsPeriod::week, daysAgo(2.5), 3},
        {StatsPeriod::week, daysAgo(12), 7},
        {StatsPeriod::month, daysAgo(45), 30},
        {StatsPeriod::allTime, daysAgo(0.3), 1},
        {StatsPeriod::allTime, daysAgo(45), 45},
        {StatsPeriod::week, std::nullopt, 7},
        {StatsPeriod::month, std::nullopt, 30},
        {StatsPeriod::allTime, std::nullopt, 1},
        // History that begins now or later is no history.
        {StatsPeriod::week, now, 7},
        {StatsPeriod::month, daysAgo(-3), 30},
        {StatsPeriod::allTime, daysAgo(-3), 1},
    };
    for (const auto& c : cases) {
        // The trace shows the history length in days, or -1 when there is none.
        SCOPED_TRACE(testing::Message() << StatsPeriod{c.period}.rawValue() << " since "
                                        << (c.since ? now.secondsSince(*c.since) / 86400 : -1));
        EXPECT_EQ(StatsPeriod{c.period}.days(c.since, now), c.expected);
    }
}
