/*
 * Tests UsageCounters, which keeps weekly usage counts in a preferences store and hands back a
 * snapshot when a week closes. Each note reads and rewrites its key in preferences. rollOver
 * starts, restarts or closes the week from weekStartedAtKey, and only closing returns a Snapshot
 * and clears the counters. Further tests cover malformed and out-of-range stored counts,
 * saturation at the int64 maximum, and notes racing a rollover being counted exactly once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/analytics/UsageCounters.h"
#include "core/support/LocaleContext.h"

namespace vantorel {
namespace {

// Seconds in seven days: 7 × 86 400.
constexpr double kWeek = 604'800;
const Instant countersStart = Instant::fromSeconds(1'741'330'800); // 2025-03-07 07:00 UTC

// The first card counts even before any popover open, but a second card counts only after
// notePopoverOpened starts a new showing.
TEST(UsageCounters, OnlyTheFirstCardOfAShowingCounts) {
    MemoryPreferences defaults;
    UsageCounters counters(defaults);
    counters.noteCardShown(CardKind::quitApp);
    counters.noteCardShown(CardKind::fact);
    EXPECT_EQ(*defaults.getJson(UsageCounters::cardsKey), (Json{{"quitApp", 1}}));
    counters.notePopoverOpened();
    counters.noteCardShown(CardKind::fact);
    EXPECT_EQ(*defaults.getJson(UsageCounters::cardsKey), (Json{{"fact", 1}, {"quitApp", 1}}));
    EXPECT_EQ(defaults.getInt(UsageCounters::popoverOpensKey), 1);
}

// Two notes on the same day leave one entry. Day keys carry no zero padding.
TEST(UsageCounters, BatteryDaysAreDistinctAndKeepTheNewestFourteen) {
    // Pins the time zone so day keys do not depend on the machine.
    ScopedLocale pinned({"en_US", "Europe/Berlin"});
    MemoryPreferences defaults;
    UsageCounters counters(defaults);
    counters.noteBatteryDay(countersStart);
    counters.noteBatteryDay(countersStart.addingSeconds(3600));
    EXPECT_EQ(*defaults.getStringList(UsageCounters::batteryDaysKey), std::vector<std::string>{"2025-3-7"});
    // Days 3-8 to 3-21 add 14 more entries to 3-7, making 15, so the oldest, 3-7, is dropped.
    for (int day = 1; day < 15; ++day) counters.noteBatteryDay(countersStart.addingSeconds(day * 86'400.0));
    const auto days = *defaults.getStringList(UsageCounters::batteryDaysKey);
    ASSERT_EQ(days.size(), 14U);
    EXPECT_EQ(days.front(), "2025-3-8");
    EXPECT_EQ(days.back(), "2025-3-21");
}

// 22:30 UTC is 23:30 in Berlin, still the 7th, but 04:00 on the 8th in Kolkata, which is 5:30
// ahead.
TEST(UsageCounters, DayKeyFollowsTheUsersTimeZone) {
    const Instant lateUtc = Instant::fromSeconds(1'741'386'600); // 2025-03-07 22:30 UTC
    ScopedLocale berlin({"en_US", "Europe/Berlin"});
    EXPECT_EQ(UsageCounters::dayKey(lateUtc), "2025-3-7");
    ScopedLocale kolkata({"en_US", "Asia/Kolkata"});
    EXPECT_EQ(UsageCounters::dayKey(lateUtc), "2025-3-8");
}

TEST(UsageCounters, RollOverClosesTheWeekAtSevenDays) {
    MemoryPreferences defaults;
    UsageCounters counters(defaults);
    // With no stored start, the first rollOver records now as the start and returns no snapshot.
    EXPECT_FALSE(counters.rollOver(countersStart, kWeek));
    EXPECT_EQ(defaults.getInstant(UsageCounters::weekStartedAtKey), countersStart);

    counters.notePopoverOpened();
    counters.noteStatsWindowOpened();
    counters.noteQuit();
    counters.noteNightOpened();
    counters.noteNotificationShown(BannerKind::drain);
    counters.noteNotificationTapped(BannerKind::night);
    counters.noteCardShown(CardKind::slept);
    counters.noteBatteryDay(countersStart);

    // One second short of a week: no snapshot, and the counts stay.
    EXPECT_FALSE(counters.rollOver(countersStart.addingSeconds(604'799), kWeek));
    EXPECT_TRUE(defaults.contains(UsageCounters::quitsKey));

    const auto closed = countersStart.addingSeconds(604'800);
    // Exactly one week closes it: each counter comes back at 1, and the start is the one recorded.
    const auto snapshot = counters.rollOver(closed, kWeek);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, (UsageCounters::Snapshot{countersStart, 1, 1, 1, 1, {{"drain", 1}}, {{"night", 1}}, 1, {{"slept", 1}}}));
    // Closing removes every counter key and starts the next week at the closing instant.
    for (const char* key : {UsageCounters::popoverOpensKey, UsageCounters::statsOpensKey, UsageCounters::quitsKey,
                            UsageCounters::nightsOpenedKey, UsageCounters::notifyShownKey,
                            UsageCounters::notifyTappedKey, UsageCounters::batteryDaysKey, UsageCounters::cardsKey})
        EXPECT_FALSE(defaults.contains(key)) << key;
    EXPECT_EQ(defaults.getInstant(UsageCounters::weekStartedAtKey), closed);
}

// A stored start an hour ahead of now resets the start to now without a snapshot, and the quit
// count survives.
TEST(UsageCounters, AStartInTheFutureRestartsTheWeekKeepingTheCounts) {
    MemoryPreferences defaults;
    UsageCounters counters(defaults);
    defaults.setInstant(UsageCounters::weekStartedAtKey, countersStart.addingSeconds(3600));
    counters.noteQuit();
    EXPECT_FALSE(counters.rollOver(countersStart, kWeek));
    EXPECT_EQ(defaults.getInstant(UsageCounters::weekStartedAtKey), countersStart);
    EXPECT_EQ(defaults.getInt(UsageCounters::quitsKey), 1);
}

TEST(UsageCounters, HeroShareAndTopCard) {
    struct Case {
        std::map<std::string, std::int64_t> cards;
        double hero;
        std::optional<CardKind> top;
    };
    // With three quitApp and one fact the expected hero share is 0.75, and a 2–2 tie puts fact on
    // top. An empty or all-zero map gives 0 and no top card, and so does a map whose largest entry
    // is the unknown "retired".
    const std::vector<Case> cases{
        {{{"quitApp", 3}, {"fact", 1}}, 0.75, CardKind::quitApp},
        {{{"quitApp", 2}, {"fact", 2}}, 0.5, CardKind::fact},
        {{}, 0, std::nullopt},
        {{{"quitApp", 0}}, 0, std::nullopt},
        {{{"retired", 5}, {"fact", 1}}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        UsageCounters::Snapshot s;
        s.cards = c.cards;
        EXPECT_DOUBLE_EQ(s.heroShare(), c.hero);
        EXPECT_EQ(s.topCard(), c.top);
    }
}

// One non-numeric value makes the whole stored dictionary be dropped, so the next note starts from
// just adapter: 1.
TEST(UsageCounters, AMalformedDictionaryStartsAfresh) {
    MemoryPreferences defaults;
    defaults.setJson(UsageCounters::notifyShownKey, Json{{"drain", 4}, {"night", "x"}});
    UsageCounters counters(defaults);
    counters.noteNotificationShown(BannerKind::adapter);
    EXPECT_EQ(*defaults.getJson(UsageCounters::notifyShownKey), (Json{{"adapter", 1}}));
}

// Both a plain counter and a dictionary entry already at the int64 maximum stay there after
// another note.
TEST(UsageCounters, CountersSaturateInsteadOfWrapping) {
    MemoryPreferences defaults;
    defaults.setInt(UsageCounters::quitsKey, std::numeric_limits<std::int64_t>::max());
    defaults.setJson(UsageCounters::notifyTappedKey, Json{{"drain", std::numeric_limits<std::int64_t>::max()}});
    UsageCounters counters(defaults);
    counters.noteQuit();
    counters.noteNotificationTapped(BannerKind::drain);
    EXPECT_EQ(defaults.getInt(UsageCounters::quitsKey), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(defaults.getJson(UsageCounters::notifyTappedKey)->at("drain").get<std::int64_t>(),
              std::numeric_limits<std::int64_t>::max());
}

// Counts from a crafted preferences file: each read within 0 and the largest
// count, sums that stop at the largest instead of overflowing.
TEST(UsageCounters, CraftedCountsAreReadWithinRangeAndSummedWithoutOverflow) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        Json stored;
        std::map<std::string, std::int64_t> byKind;
        std::int64_t sum;
    };
    // Two maxima sum to the maximum, and max − 1 + 1 + 1 also stops there. −5 reads as 0, so the
    // sum is 3. A uint64 maximum above the int64 range reads as the int64 maximum.
    const Case cases[] = {
        {"two at the top", Json{{"drain", top}, {"night", top}}, {{"drain", top}, {"night", top}}, top},
        {"one short of the top", Json{{"drain", top - 1}, {"night", 1}, {"adapter", 1}},
         {{"adapter", 1}, {"drain", top - 1}, {"night", 1}}, top},
        {"negative", Json{{"drain", -5}, {"night", 3}}, {{"drain", 0}, {"night", 3}}, 3},
        {"above the top", Json{{"drain", std::numeric_limits<std::uint64_t>::max()}, {"night", 2}},
         {{"drain", top}, {"night", 2}}, top},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences defaults;
        defaults.setInstant(UsageCounters::weekStartedAtKey, countersStart);
        defaults.setJson(UsageCounters::notifyShownKey, c.stored);
        defaults.setJson(UsageCounters::notifyTappedKey, c.stored);
        defaults.setInt(UsageCounters::popoverOpensKey, -9);
        UsageCounters counters(defaults);
        const auto s = counters.rollOver(countersStart.addingSeconds(kWeek), kWeek);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->notifyShownByKind, c.byKind);
        EXPECT_EQ(s->notifyShown(), c.sum);
        EXPECT_EQ(s->notifyTapped(), c.sum);
        // The stored −9 reads as 0.
        EXPECT_EQ(s->popoverOpens, 0);
    }
    MemoryPreferences defaults;
    defaults.setInt(UsageCounters::statsOpensKey, -3);
    defaults.setJson(UsageCounters::cardsKey, Json{{"fact", -2}});
    UsageCounters counters(defaults);
    counters.noteStatsWindowOpened();
    counters.noteCardShown(CardKind::fact);
    // −3 is read as 0 before the note adds one, so the result is 1 and not −2.
    EXPECT_EQ(defaults.getInt(UsageCounters::statsOpensKey), 1);
    EXPECT_EQ(*defaults.getJson(UsageCounters::cardsKey), (Json{{"fact", 1}}));
}

TEST(UsageCounters, ConcurrentNotesAreNeverLostAcrossARollOver) {
    MemoryPreferences defaults;
    UsageCounters counters(defaults);
    // Records the start so each later rollOver at whole weeks closes a week.
    counters.rollOver(countersStart, kWeek);
    std::vector<std::thread> threads;
    // Four threads of 250 each make 1000 quits and 1000 drain notes. Each note must land either in
    // a closed week's snapshot or in what stays after the last rollover.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                counters.noteQuit();
                counters.noteNotificationShown(BannerKind::drain);
            }
        });
    std::int64_t reported = 0;
    std::int64_t reportedShown = 0;
    for (int week_ = 1; week_ <= 20; ++week_)
        if (auto s = counters.rollOver(countersStart.addingSeconds(kWeek * week_), kWeek)) {
            reported += s->quits;
            reportedShown += s->notifyShown();
        }
    for (auto& t : threads) t.join();
    reported += defaults.getInt(UsageCounters::quitsKey).value_or(0);
    // The dictionary may be absent when the last rollover cleared it after the final note.
    if (auto rest = defaults.getJson(UsageCounters::notifyShownKey)) reportedShown += rest->at("drain").get<std::int64_t>();
    EXPECT_EQ(reported, 1000);
    EXPECT_EQ(reportedShown, 1000);
}

} // namespace
} // namespace vantorel
