/*
 * Tests the night analysis: NightSummary measures sleep inside a span, decides whether the span is
 * a measured night and groups dark wakes into causes; NightRule applies the night test to a
 * session gap; NightTrigger picks a recent qualifying gap. Episodes and gaps are placed relative
 * to the fixture's noon, and every gap built here is a slept gap from 80 to 78.
 */
#include <gtest/gtest.h>

#include "AnalysisFixtures.h"
#include "core/analysis/NightRule.h"
#include "core/analysis/NightSummary.h"
#include "core/analysis/NightTrigger.h"

using namespace vantorel;
using namespace vantorel::testing_support;
using EKind = SleepEpisode::Kind;
using WR = SleepEpisode::WakeReason;

namespace {

constexpr double hour = 3'600;

// The id joins the date identifier with the kind's number, so episodes of different kinds at the
// same instant get distinct ids.
SleepEpisode episode(EKind kind, Instant date, std::optional<double> seconds, WR reason = WR::other,
                     std::optional<std::string> requester = std::nullopt) {
    SleepEpisode e;
    e.id = date.identifier() + std::to_string(static_cast<int>(kind));
    e.date = date;
    e.kind = kind;
    e.seconds = seconds;
    e.reason = reason;
    e.requester = std::move(requester);
    return e;
}

SleepEpisode sleep(Instant date, double seconds) { return episode(EKind::sleep, date, seconds); }
SleepEpisode dark(Instant date, std::optional<double> seconds, WR reason, std::optional<std::string> requester) {
    return episode(EKind::darkWake, date, seconds, reason, std::move(requester));
}

SessionGap gap(Instant from, Instant to) { return SessionGap{SessionGap::Kind::slept, from, to, 80, 78, 0}; }

} // namespace

TEST(NightSummary, MeasuredSleepCountsOnlyTheOverlap) {
    const Instant from = at(0), to = at(8 * hour);
    struct Case {
        const char* name;
        std::vector<SleepEpisode> episodes;
        double expected;
    } cases[] = {
        {"none", {}, 0},
        {"inside", {sleep(at(hour), 2 * hour)}, 2 * hour},
        {"began before from", {sleep(at(-hour), 2 * hour)}, hour},
        {"ends after to", {sleep(at(7 * hour), 2 * hour)}, hour},
        {"wholly before", {sleep(at(-5 * hour), 2 * hour)}, 0},
        {"wholly after", {sleep(at(9 * hour), 2 * hour)}, 0},
        {"covers all", {sleep(at(-hour), 10 * hour)}, 8 * hour},
        {"wakes and unknown lengths add nothing",
         {episode(EKind::wake, at(hour), hour), episode(EKind::darkWake, at(hour), 60), sleep(at(2 * hour), 0),
          episode(EKind::sleep, at(3 * hour), std::nullopt)},
         0},
    };
    // Only sleep episodes of known length add, each clipped to the span from from to to; the plain
    // vector and the Episodes wrapper must agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(NightSummary::measuredSleep(c.episodes, from, to), c.expected);
        EXPECT_DOUBLE_EQ(NightSummary::measuredSleep(NightSummary::Episodes(c.episodes), from, to), c.expected);
    }
}

TEST(NightSummary, WhatCountsAsAMeasuredNight) {
    struct Case {
        const char* name;
        double spanHours;
        std::vector<SleepEpisode> episodes;
        std::optional<double> expected;
    } cases[] = {
        {"8 h with 4 h asleep", 8, {sleep(at(hour), 4 * hour)}, 4 * hour},
        {"8 h with 3 h 59 min asleep", 8, {sleep(at(hour), 4 * hour - 60)}, std::nullopt},
        {"25 h fully slept", 25, {sleep(at(0), 25 * hour)}, std::nullopt},
        {"24 h fully slept", 24, {sleep(at(0), 24 * hour)}, 24 * hour},
        {"covered by a sleep that began before", 8, {sleep(at(-hour), 10 * hour)}, std::nullopt},
        {"899 s of sleep", 0.4, {sleep(at(60), 899)}, std::nullopt},
        {"900 s of sleep", 0.5, {sleep(at(0), 900)}, 900},
    };
    // From the cases: a night needs at least half its span asleep, 4 of 8 hours, at least 900 s of
    // sleep and a span of at most 24 h, and a sleep that began before the span does not make it a
    // night even though it covers it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NightSummary::measuredNight(c.episodes, at(0), at(c.spanHours * hour)), c.expected);
    }
}

TEST(NightSummary, CausesInOrderAndLongDarkWakesLeftOut) {
    std::vector<SleepEpisode> episodes{sleep(at(0), 7 * hour)};
    for (int i = 0; i < 3; ++i)
        episodes.push_back(dark(at(hour + i * 600), 40, WR::maintenance, "com.apple.searchd"));
    for (int i = 0; i < 5; ++i) episodes.push_back(dark(at(2 * hour + i * 600), 24, WR::network, std::nullopt));
    episodes.push_back(dark(at(4 * hour), 3'601, WR::device, "com.example.long"));
    episodes.push_back(dark(at(5 * hour), std::nullopt, WR::user, "com.example.unknown"));
    episodes.push_back(dark(at(5.5 * hour), 300, WR::systemService, ""));

    // Ten wakes count: the 3,601 s dark wake is left out, while the one of unknown length counts
    // with no time, so awake time is 3 × 40 + 5 × 24 + 300 = 540 s.
    auto s = NightSummary::make(episodes, at(0), at(8 * hour));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->wakeCount, 10);
    EXPECT_DOUBLE_EQ(s->awakeSeconds, 540);
    EXPECT_DOUBLE_EQ(s->sleptSeconds, 7 * hour);
    EXPECT_DOUBLE_EQ(s->spanSeconds, 8 * hour);
    ASSERT_EQ(s->causes.size(), 4u);
    // 300 s; then 120 s with five wakes before 120 s with three; then 0 s.
    EXPECT_EQ(s->causes[0].id(), "");
    // A cause's id is its requester, even an empty one, or reason:network for network wakes
    // without a requester.
    EXPECT_EQ(s->causes[1].id(), "reason:network");
    EXPECT_EQ(s->causes[1].count, 5);
    EXPECT_EQ(s->causes[1].requester, std::nullopt);
    EXPECT_EQ(s->causes[2].id(), "com.apple.searchd");
    EXPECT_EQ(s->causes[2].reason, WR::maintenance);
    EXPECT_DOUBLE_EQ(s->causes[2].seconds, 120);
    EXPECT_EQ(s->causes[3].id(), "com.example.unknown");
    for (const auto& c : s->causes) EXPECT_NE(c.id(), "com.example.long");

    // A dark wake is scheduled when its length is unknown or at most 3,600 s, matching what make
    // counted; a sleep episode is not.
    EXPECT_FALSE(NightSummary::isScheduledWake(dark(at(0), 3'601, WR::other, std::nullopt)));
    EXPECT_TRUE(NightSummary::isScheduledWake(dark(at(0), 3'600, WR::other, std::nullopt)));
    EXPECT_TRUE(NightSummary::isScheduledWake(dark(at(0), std::nullopt, WR::other, std::nullopt)));
    EXPECT_FALSE(NightSummary::isScheduledWake(sleep(at(0), 60)));
}

TEST(NightSummary, ACauseKeepsItsFirstReasonAndTakesTheLastRequester) {
    std::vector<SleepEpisode> episodes{sleep(at(0), 7 * hour),
                                       dark(at(2 * hour), 60, WR::network, "svc"),
                                       dark(at(hour), 60, WR::maintenance, "svc")};
    // Given out of date order: the first given wake decides the reason.
    auto s = NightSummary::make(episodes, at(0), at(8 * hour));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->causes.size(), 1u);
    // Both wakes share the requester svc and form one cause; the 2 h wake comes first in the list
    // and sets network.
    EXPECT_EQ(s->causes[0].reason, WR::network);
    EXPECT_EQ(s->causes[0].count, 2);
}

TEST(NightSummary, NoDarkWakeNoSummaryAndFractions) {
    std::vector<SleepEpisode> quiet{sleep(at(0), 7 * hour), dark(at(hour), 4'000, WR::other, std::nullopt)};
    // Its only dark wake is longer than an hour, so make gives no summary, yet NightRule still
    // measures the 7 h night from the gap.
    EXPECT_EQ(NightSummary::make(quiet, at(0), at(8 * hour)), std::nullopt);
    EXPECT_EQ(NightRule::measuredNight(gap(at(0), at(8 * hour)), quiet), 7 * hour);

    NightSummary awake{1, 600, 0, 600, {}};
    // awakeFraction is 1 when all time is awake, 0.5 for half, and 0 for a default summary with no
    // time at all.
    EXPECT_DOUBLE_EQ(awake.awakeFraction(), 1);
    EXPECT_DOUBLE_EQ(NightSummary{}.awakeFraction(), 0);
    NightSummary half{1, 600, 600, 1'200, {}};
    EXPECT_DOUBLE_EQ(half.awakeFraction(), 0.5);
    EXPECT_DOUBLE_EQ(half.nightSeconds(), 1'200);
}

TEST(NightTrigger, PicksTheFirstRecentLongMeasuredNight) {
    const Instant now = at(20 * hour);
    struct Case {
        const char* name;
        double endedAgo, lasted, slept;
        bool picked;
    } cases[] = {
        {"6 h ended an hour ago, 5 h slept", hour, 6 * hour, 5 * hour, true},
        {"6 h ended an hour ago, 4 h 59 min slept", hour, 6 * hour, 5 * hour - 60, false},
        {"ended 2 h 1 s ago", 2 * hour + 1, 6 * hour, 5 * hour, false},
        {"ended exactly 2 h ago", 2 * hour, 6 * hour, 5 * hour, true},
        {"lasted 4 h 59 min", hour, 5 * hour - 60, 4.9 * hour, false},
    };
    // With a 6 h gap the night is picked when it ended at most 2 h before now and 5 h were slept;
    // the sleep starts a minute into the gap, so all of it falls inside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Instant to = now.addingSeconds(-c.endedAgo), from = to.addingSeconds(-c.lasted);
        std::vector<SleepEpisode> episodes{sleep(from.addingSeconds(60), c.slept)};
        auto r = NightTrigger::pick({gap(from, to)}, episodes, now);
        ASSERT_EQ(r.has_value(), c.picked);
        if (!r) continue;
        EXPECT_DOUBLE_EQ(r->sleptSeconds, c.slept);
        EXPECT_EQ(r->summary, std::nullopt); // no dark wakes: still a night
    }

    // Two qualifying gaps: the first given wins, whatever its kind.
    const Instant aEnd = now.addingSeconds(-hour), bEnd = now.addingSeconds(-1.5 * hour);
    auto a = gap(aEnd.addingSeconds(-6 * hour), aEnd);
    a.kind = SessionGap::Kind::charged;
    auto b = gap(bEnd.addingSeconds(-7 * hour), bEnd);
    std::vector<SleepEpisode> episodes{sleep(b.startedAt, 7 * hour),
                                       dark(a.startedAt.addingSeconds(hour), 60, WR::network, std::nullopt)};
    // Sleep from b's start covers 5.5 h of a, so both gaps qualify; the first given wins even
    // though a is a charged gap, and the dark wake inside a gives it a summary with one wake.
    auto r = NightTrigger::pick({a, b}, episodes, now);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->gap, a);
    ASSERT_TRUE(r->summary);
    EXPECT_EQ(r->summary->wakeCount, 1);
    auto rb = NightTrigger::pick({b, a}, episodes, now);
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->gap, b);
}
