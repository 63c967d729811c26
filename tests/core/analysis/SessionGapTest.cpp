/*
 * Checks how SessionGap classifies the idle stretch between sessions as charged, slept, power-off
 * or unmeasured, or finds no gap. The result depends on the later session's start reason, the
 * sleep measured before it, the gap length and the charge at each edge. between() takes one pair
 * or a whole list, since() takes the open gap after the last session, and the struct also gives
 * derived rates, an identifier and a midnight check made in the calendar's zone. ChargeStory::of
 * turns a gap into one of four stories.
 */
#include <gtest/gtest.h>

#include <memory>

#include <unicode/calendar.h>

#include "AnalysisFixtures.h"
#include "core/analysis/ChargeStory.h"
#include "core/analysis/SessionGap.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;
using namespace vantorel::testing_support;
using Kind = SessionGap::Kind;
using Reason = SessionBoundary::Reason;

namespace {

// One pairing: reason and sleptBefore are set on the later session, gapSeconds separates the two,
// and the charges become the gap's edges. An empty expected means between() must return nothing.
struct GapCase {
    const char* name;
    std::optional<Reason> reason;
    double sleptBefore;
    double gapSeconds;
    double startCharge, endCharge;
    std::optional<Kind> expected;
};

// previous runs one hour from two hours before at(0). next begins gapSeconds after it, so a
// negative value makes them overlap. The checks below confirm that previous's last charge and
// next's first charge become the gap's start and end charge.
std::optional<SessionGap> gapOf(const GapCase& c) {
    auto previous = session(at(-7'200), 3'600, 90, c.startCharge);
    auto next = session(previous.endedAt.addingSeconds(c.gapSeconds), 1'800, c.endCharge, c.endCharge - 1);
    next.startReason = c.reason;
    next.sleepSecondsBefore = c.sleptBefore;
    return SessionGap::between(previous, next);
}

} // namespace

TEST(SessionGap, KindsBetweenTwoSessions) {
    // A charge of 0 at either edge, or a gap of zero or less, gives no gap. A rise of 2 is charged
    // after sleep or reboot, while a rise of 1.9 counts as slept only with at least 900 s of
    // sleep. With 1,000 s slept, losing 1 over 30 minutes is slept but losing 3 is nothing until
    // the gap reaches a full hour, where it becomes unmeasured. A restart with a fall is
    // power-off. Other reasons need more than a 1.5 point fall to be unmeasured.
    const GapCase cases[] = {
        {"touching sessions", Reason::sleep, 5'000, 0, 80, 40, std::nullopt},
        {"overlapping sessions", Reason::reboot, 0, -60, 80, 40, std::nullopt},
        {"start charge 0", Reason::sleep, 5'000, 3'600, 0, 40, std::nullopt},
        {"end charge 0", Reason::sleep, 5'000, 3'600, 40, 0, std::nullopt},
        {"rise of 2 is charged", Reason::sleep, 0, 600, 40, 42, Kind::charged},
        {"rise of 2 after restart is charged", Reason::reboot, 0, 600, 40, 42, Kind::charged},
        {"rise of 1.9 after measured sleep", Reason::sleep, 900, 600, 40, 41.9, Kind::slept},
        {"rise of 1.9 without enough sleep", Reason::sleep, 899, 600, 40, 41.9, std::nullopt},
        {"restart with a fall of 5", Reason::reboot, 0, 7'200, 60, 55, Kind::powerOff},
        {"-1 over 30 min, 1000 s slept", Reason::sleep, 1'000, 1'800, 60, 59, Kind::slept},
        {"-3 over 30 min, 1000 s slept", Reason::sleep, 1'000, 1'800, 60, 57, std::nullopt},
        {"-3 over exactly 1 h, 1000 s slept", Reason::sleep, 1'000, 3'600, 60, 57, Kind::unmeasured},
        {"-1 over 3 h, 600 s slept", Reason::sleep, 600, 10'800, 60, 59, std::nullopt},
        {"-4 over 3 h, 600 s slept", Reason::sleep, 600, 10'800, 60, 56, Kind::slept},
        {"adapter start, -5 over 2 h", Reason::adapter, 0, 7'200, 60, 55, Kind::unmeasured},
        {"stale start, -5 over 2 h", Reason::staleGap, 0, 7'200, 60, 55, Kind::unmeasured},
        {"no reason, -5 over 2 h", std::nullopt, 0, 7'200, 60, 55, Kind::unmeasured},
        {"adapter start, -1.5 over 2 h", Reason::adapter, 0, 7'200, 60, 58.5, std::nullopt},
        {"no reason, -1.5 over 2 h", std::nullopt, 0, 7'200, 60, 58.5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gap = gapOf(c);
        // Presence must match before any field is read; rows with no expected gap skip the rest.
        ASSERT_EQ(gap.has_value(), c.expected.has_value());
        if (!gap) continue;
        EXPECT_EQ(gap->kind, *c.expected);
        EXPECT_EQ(gap->startChargePercent, c.startCharge);
        EXPECT_EQ(gap->endChargePercent, c.endCharge);
        // Slept seconds are copied from the later session's sleepSecondsBefore.
        EXPECT_EQ(gap->sleptSeconds, c.sleptBefore);
        // The duration is previous end to next start, so it reproduces gapSeconds.
        EXPECT_DOUBLE_EQ(gap->durationSeconds(), c.gapSeconds);
    }
}

TEST(SessionGap, ListsGapsNewestFirst) {
    // An empty list and a single session have no pair and so give no gap.
    EXPECT_TRUE(SessionGap::between(std::vector<SessionSummary>{}).empty());
    auto only = session(at(0), 3'600, 90, 70);
    EXPECT_TRUE(SessionGap::between(std::vector{only}).empty());

    // Oldest to newest: a charge, then a restart.
    auto a = session(at(-30'000), 3'600, 90, 50);
    auto b = session(at(-20'000), 3'600, 95, 80);
    b.startReason = Reason::adapter;
    auto c = session(at(-10'000), 3'600, 75, 70);
    c.startReason = Reason::reboot;
    // Input c, b, a is newest first, and gaps come back newest first. The b-to-c gap falls from 80
    // to 75 across a reboot, which makes it power-off. The a-to-b gap rises from 50 to 95, which
    // makes it charged.
    auto gaps = SessionGap::between(std::vector{c, b, a});
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].kind, Kind::powerOff);
    EXPECT_EQ(gaps[0].startedAt, b.endedAt);
    EXPECT_EQ(gaps[1].kind, Kind::charged);
    EXPECT_EQ(gaps[1].endedAt, b.startedAt);

    // A pair that gives no gap is dropped, not returned empty.
    auto d = session(c.endedAt, 600, 70, 69);
    EXPECT_EQ(SessionGap::between(std::vector{d, c, b, a}).size(), 2u);
}

TEST(SessionGap, TheOpenGapIsNeverPowerOff) {
    // The last session ends eight hours before noon, so the per-hour rates in the cases are the
    // loss divided by 8.
    auto last = session(at(-8 * 3'600 - 3'600), 3'600, 95, 80);
    ASSERT_EQ(last.endedAt, at(-8 * 3'600));
    struct Case {
        double charge, slept;
        std::optional<Kind> expected;
    } cases[] = {
        {76, 0, Kind::slept},         // 0.5 points an hour
        {50, 0, Kind::unmeasured},    // 3.75 points an hour
        {83, 0, Kind::charged},
        {79, 0, std::nullopt},        // fell by only one point
        {79, 1'000, Kind::slept},     // measured sleep makes any slow loss a night
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charge);
        // since() takes the last session, the current time, the current charge and the sleep
        // measured since then; no case here can give power-off.
        auto gap = SessionGap::since(last, noon, c.charge, c.slept);
        ASSERT_EQ(gap.has_value(), c.expected.has_value());
        if (gap) {
            EXPECT_EQ(gap->kind, *c.expected);
        }
    }
    // A short open gap with measured sleep and a slow loss is a sleep however short.
    auto shortGap = SessionGap::since(last, last.endedAt.addingSeconds(1'200), 80, 1'000);
    ASSERT_TRUE(shortGap);
    EXPECT_EQ(shortGap->kind, Kind::slept);
    // An open gap of zero length gives nothing.
    EXPECT_FALSE(SessionGap::since(last, last.endedAt, 80, 1'000));
}

TEST(SessionGap, DerivedValuesAndIdentity) {
    // Fields in order: kind, start, end, start charge, end charge, slept seconds.
    SessionGap slept{Kind::slept, at(0), at(7'200), 60, 58, 0};
    // With no sleep recorded, the displayed length is the wall span of 7,200 s. Once sleptSeconds
    // is set, it shows that instead.
    EXPECT_DOUBLE_EQ(slept.displayedSeconds(), 7'200);
    slept.sleptSeconds = 5'000;
    EXPECT_DOUBLE_EQ(slept.displayedSeconds(), 5'000);
    // The rate uses the wall span, not the slept time: 2 points over 2 hours is 1 point an hour.
    EXPECT_DOUBLE_EQ(slept.pointsPerHour(), 1);
    SessionGap charged{Kind::charged, at(0), at(7'200), 40, 90, 5'000};
    // A charged gap keeps showing the wall span even with sleep recorded. Its rate is 0 and its
    // delta is 90 - 40 = 50.
    EXPECT_DOUBLE_EQ(charged.displayedSeconds(), 7'200);
    EXPECT_DOUBLE_EQ(charged.pointsPerHour(), 0);
    EXPECT_DOUBLE_EQ(charged.chargeDeltaPoints(), 50);

    // The identifier is the start instant in UTC to whole seconds; the 750 ms are dropped.
    EXPECT_EQ(SessionGap::id(Instant::fromMillis(1'740'817'890'750)), "2025-03-01T08:31:30Z");
    EXPECT_EQ(slept.id(), SessionGap::id(slept.startedAt));
}

TEST(SessionGap, CrossesMidnightInTheCalendarsZone) {
    // 21:30 to 23:30 UTC: one day in New York, Kolkata (03:00-05:00) and UTC, two in Berlin.
    const Instant start = Instant::fromSeconds(1'750'023'000); // 2025-06-15 21:30 UTC
    SessionGap gap{Kind::slept, start, start.addingSeconds(7'200), 60, 58, 0};
    struct Case {
        const char* zone;
        bool crosses;
    } cases[] = {{"America/New_York", false}, {"Europe/Berlin", true}, {"Asia/Kolkata", false}, {"UTC", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Pins locale and zone for this scope, so crossesMidnight reads calendar days in that
        // zone.
        ScopedLocale pin({"en_US", c.zone});
        EXPECT_EQ(gap.crossesMidnight(), c.crosses);
    }
}

TEST(ChargeStory, FourStories) {
    using S = ChargeStory::Story;
    struct Case {
        double from, to, hours;
        S expected;
    } cases[] = {
        {50, 50, 5, S::flat},
        {50, 40, 10, S::drained},
        {50, 40, 2, S::unexplained},
        {40, 50, 2, S::gained},
        {50, 40, 0, S::drained}, // no length: rate 0
    };
    for (const auto& c : cases) {
        // Only the charges and the length vary. Losing 10 over 10 h is drained, losing 10 over 2 h
        // is unexplained, a rise is gained and no change is flat. A zero-length gap falls back to
        // drained.
        SessionGap gap{Kind::unmeasured, at(0), at(c.hours * 3'600), c.from, c.to, 0};
        EXPECT_EQ(ChargeStory::of(gap), c.expected) << c.from << "->" << c.to << " in " << c.hours << " h";
    }
}
