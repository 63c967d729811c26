/*
 * Checks two filters over recorded activity relative to a fixed noon: SessionFeed::visible, which
 * decides which sessions stay in the feed, and WindowRibbon::endingNow, which picks the latest
 * unbroken run of energy windows that is still going on. Sessions are built as minutes before noon
 * and windows from a start instant, so every case reads as plain offsets.
 */
#include <gtest/gtest.h>

#include "core/analysis/SessionFeed.h"
#include "core/analysis/WindowRibbon.h"

using namespace vantorel;

namespace {
// Fixed reference instant, so no case depends on the wall clock; the dereference relies on
// parseIdentifier accepting this literal.
const Instant feedNoon = *Instant::parseIdentifier("2024-05-01T12:00:00Z");
// Builds an instant on the same day from an "HH:MM:SS" text, so windows and "now" share one date.
Instant feedAt(const char* hms) { return *Instant::parseIdentifier(std::string("2024-05-01T") + hms + "Z"); }

// Arguments are minutes before noon, start then end: feedSession(6, 2) runs 11:54 to 11:58, four
// minutes long and ended two minutes ago. A measured value of 0 makes visible judge the session by
// its wall span.
SessionSummary feedSession(double startMinAgo, double endMinAgo, double measured = 0) {
    SessionSummary s;
    s.startedAt = feedNoon.addingSeconds(-startMinAgo * 60);
    s.endedAt = feedNoon.addingSeconds(-endMinAgo * 60);
    s.measuredSeconds = measured;
    return s;
}

// The window id is the start's identifier, and the duration defaults to 90 s, so a window at
// 10:00:00 ends at 10:01:30.
EnergyWindow window(Instant start, double duration = 90) {
    EnergyWindow w;
    w.id = start.identifier();
    w.timestamp = start;
    w.durationSeconds = duration;
    return w;
}
} // namespace

TEST(SessionFeed, KeepsLongRunningAndFreshSessions) {
    struct Case {
        const char* name;
        SessionSummary s;
        bool kept;
    };
    const Case cases[] = {
        {"4 min, ended 2 min ago", feedSession(6, 2), true},
        {"4 min, started 10 min ago", feedSession(10, 6), false},
        {"1 min, started 4 min ago", feedSession(4, 3), true},
        {"5 min long, a day old", feedSession(24 * 60 + 5, 24 * 60), true},
        {"measured 0: judged by wall span", feedSession(70, 60, 0), true},
        {"measured 120 s over a long span", feedSession(70, 60, 120), false},
    };
    // Each case is filtered on its own so its keep decision is isolated. The cases set the line
    // for short sessions between ending 3 minutes ago (kept) and 6 minutes ago (dropped), while a
    // five-minute session is kept however old.
    for (const auto& c : cases)
        EXPECT_EQ(SessionFeed::visible({c.s}, feedNoon).size(), c.kept ? 1u : 0u) << c.name;
    // The 10-to-6 minute session is dropped, and the first survivor is the session that is both
    // given first and oldest.
    const auto kept = SessionFeed::visible({feedSession(30, 20), feedSession(10, 6), feedSession(6, 2)}, feedNoon);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].startedAt, feedSession(30, 20).startedAt);
    // No sessions in, none out.
    EXPECT_TRUE(SessionFeed::visible({}, feedNoon).empty());
}

TEST(WindowRibbon, RunEndingNow) {
    const auto w = [](const char* hms) { return window(feedAt(hms)); };
    // Given newest first, returned oldest first; a gap of exactly 300 s keeps the run.
    auto run = WindowRibbon::endingNow({w("10:09:30"), w("10:08:00"), w("10:01:30"), w("10:00:00")}, feedAt("10:11:30"),
                                       300);
    // Window ends are 10:01:30, 10:03:00, 10:09:30 and 10:11:00. The 10:03:00 to 10:08:00 gap is
    // exactly 300 s, so all four stay, and the newest ended 30 s before 10:11:30.
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run.front().timestamp, feedAt("10:00:00"));
    EXPECT_EQ(run.back().timestamp, feedAt("10:09:30"));

    // Same windows given oldest first, with the third moved to 10:08:01. The gap from 10:03:00 is
    // now 301 s, so only the last two remain, whatever order they were given in.
    run = WindowRibbon::endingNow({w("10:00:00"), w("10:01:30"), w("10:08:01"), w("10:09:30")}, feedAt("10:11:30"), 300);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run.front().timestamp, feedAt("10:08:01"));

    // The newest ended 300 s ago: still going on; 301 s: over.
    EXPECT_EQ(WindowRibbon::endingNow({w("10:00:00")}, feedAt("10:06:30"), 300).size(), 1u);
    EXPECT_TRUE(WindowRibbon::endingNow({w("10:00:00")}, feedAt("10:06:31"), 300).empty());
    EXPECT_TRUE(WindowRibbon::endingNow({}, feedAt("10:06:31"), 300).empty());

    // Overlapping windows never break the run.
    run = WindowRibbon::endingNow({w("10:00:00"), window(feedAt("10:00:30"), 90)}, feedAt("10:02:00"), 300);
    // The second window starts 60 s before the first ends, a negative gap.
    EXPECT_EQ(run.size(), 2u);
}
