#include <gtest/gtest.h>

#include "core/pipeline/BatterySessionBuilder.h"

#include "SessionTestWindows.h"

using namespace vantorel;

namespace {
using session_test::T0;
using session_test::at;
using session_test::window;

// Ten windows back to back from `start`, one point each from `charge` (exact
// binary halves, so "exactly one point" is exact); the last known charge is charge − 9.5.
std::vector<EnergyWindow> run(double start, double charge, int count = 10) {
    std::vector<EnergyWindow> ws;
    for (int i = 0; i < count; ++i) ws.push_back(window(start + 90.0 * i, 0.25, charge - i, charge - i - 0.5));
    return ws;
}
} // namespace

TEST(BatterySessionBuilder, JournalWorthiness) {
    struct Case { double minutes, startedAgo, endedAgo; bool worthy; };
    const Case cases[] = {
        {5, 3600, 3000, true},      // long enough
        {4.99, 3600, 3000, false},  // short and old
        {4, 420, 180, false},       // four minutes, ended exactly 180 s ago: no longer running
        {4, 420, 120, true},        // ended two minutes ago: still running
        {1, 299, 250, true},        // started under five minutes ago
        {1, 300, 250, false},
    };
    const Instant now = at(10'000);
    for (const auto& c : cases)
        EXPECT_EQ(BatterySessionBuilder::isJournalWorthy(c.minutes, now.addingSeconds(-c.startedAgo),
                                                         now.addingSeconds(-c.endedAgo), now),
                  c.worthy)
            << c.minutes << " min, started " << c.startedAgo << " s ago, ended " << c.endedAgo << " s ago";
}

TEST(BatterySessionBuilder, UnstampedSplitsOnChargeRiseOrLongGap) {
    struct Case { const char* what; EnergyWindow next; bool splits; };
    // The first run ends at 900 s with the last known charge 70.5.
    const Case cases[] = {
        {"rise of exactly one point", window(1000, 0.25, 71.5, 71), false},
        {"rise of 1.5 points", window(1000, 0.25, 72, 71.5), true},
        {"hours later, no rise", window(900 + 5 * 3600, 0.25, 70, 69.5), false},
        {"charge unknown, gap of 600 s", window(900 + 600, 0.25, 0, 0), false},
        {"charge unknown, gap of 601 s", window(900 + 601, 0.25, 0, 0), true},
    };
    for (const auto& c : cases) {
        auto ws = run(0, 80);
        ws.push_back(c.next);
        const auto sessions = BatterySessionBuilder::sessions(ws, at(900 + 6 * 3600));
        // Split off, the last window is a lone 90 s session of long ago and is
        // dropped: what remains is the first run alone, ending at 900 s.
        ASSERT_EQ(sessions.size(), 1u) << c.what;
        EXPECT_EQ(sessions[0].endedAt == at(900), c.splits) << c.what;
        EXPECT_EQ(sessions[0].energyWh, c.splits ? 2.5 : 2.75) << c.what;
        EXPECT_EQ(sessions[0].measuredSeconds, 0.0) << c.what;
    }
}

TEST(BatterySessionBuilder, UnknownChargeKeepsTheLastKnownOne) {
    auto ws = run(0, 80);                      // last known 70.5
    ws.push_back(window(900, 0.25, 0, 0));     // charge missing: last known stays 70.5
    ws.push_back(window(990, 0.25, 72, 71.5)); // 72 > 70.5 + 1: charged in between
    ws.push_back(window(1080, 0.25, 71.5, 71));
    for (int i = 0; i < 5; ++i) ws.push_back(window(1170 + 90.0 * i, 0.25, 71, 70.5));
    const auto sessions = BatterySessionBuilder::sessions(ws, at(1170 + 450 + 60));
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].startedAt, at(990)); // newest first
    EXPECT_EQ(sessions[1].startedAt, at(0));
    EXPECT_NEAR(sessions[1].energyWh, 11 * 0.25, 1e-9);
    EXPECT_EQ(sessions[1].endedAt, at(990)); // the end is not reset at a split: the windows touch
}

TEST(BatterySessionBuilder, StampedWindowsWinAndAreJudgedByMeasuredTime) {
    // One stamped window among unstamped ones: built from that window alone.
    auto ws = run(0, 80);
    ws.push_back(window(2000, 0.5, 70, 69.9, 1900.0));
    auto sessions = BatterySessionBuilder::sessions(ws, at(2100));
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, at(1900));
    EXPECT_EQ(sessions[0].endedAt, at(2090));
    EXPECT_EQ(sessions[0].energyWh, 0.5);
    EXPECT_EQ(sessions[0].measuredSeconds, 90.0);

    // Three stamped windows spread over an hour: 270 s measured, dropped once old.
    std::vector<EnergyWindow> sparse = {window(0, 0.1, 0, 0, 0.0), window(1800, 0.1, 0, 0, 0.0),
                                        window(3600, 0.1, 0, 0, 0.0)};
    EXPECT_EQ(BatterySessionBuilder::sessions(sparse, at(3690 + 100)).size(), 1u); // still running
    EXPECT_TRUE(BatterySessionBuilder::sessions(sparse, at(3690 + 400)).empty());
}

TEST(BatterySessionBuilder, StampsMergeOnlyIntoTheNewestSession) {
    std::vector<EnergyWindow> ws;
    for (int i = 0; i < 4; ++i) ws.push_back(window(90.0 * i, 1, 0, 0, 0.0));
    for (int i = 4; i < 8; ++i) ws.push_back(window(90.0 * i, 1, 0, 0, 360.0));
    for (int i = 8; i < 12; ++i) ws.push_back(window(90.0 * i, 1, 0, 0, 0.0)); // the first stamp again
    std::reverse(ws.begin(), ws.end()); // any input order
    const auto sessions = BatterySessionBuilder::sessions(ws, at(1080 + 60));
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0].id, at(0)); // a second session with the same id, newest first
    EXPECT_EQ(sessions[0].startedAt, at(0));
    EXPECT_EQ(sessions[0].endedAt, at(1080));
    EXPECT_EQ(sessions[1].id, at(360));
    EXPECT_EQ(sessions[2].id, at(0));
    EXPECT_EQ(sessions[2].measuredSeconds, 360.0);
    EXPECT_EQ(sessions[2].energyWh, 4.0);
}

TEST(BatterySessionBuilder, EmptyAndLoneShortWindow) {
    EXPECT_TRUE(BatterySessionBuilder::sessions({}, at(0)).empty());
    const std::vector<EnergyWindow> lone = {window(0, 0.2, 50, 49.9)};
    EXPECT_EQ(BatterySessionBuilder::sessions(lone, at(90 + 179)).size(), 1u);
    EXPECT_EQ(BatterySessionBuilder::sessions(lone, at(299)).size(), 1u);
    EXPECT_TRUE(BatterySessionBuilder::sessions(lone, at(300)).empty());
}

TEST(BatterySessionBuilder, RunningIdLooksAtTheNewestSummaryOnly) {
    SessionSummary newest, older;
    newest.id = "2025-03-01T08:00:00Z";
    newest.endedAt = at(1000);
    older.id = "2025-03-01T07:00:00Z";
    older.endedAt = at(1170);
    EXPECT_EQ(BatterySessionBuilder::runningID({}, at(1000)), std::nullopt);
    EXPECT_EQ(BatterySessionBuilder::runningID({newest, older}, at(1179)), "2025-03-01T08:00:00Z");
    EXPECT_EQ(BatterySessionBuilder::runningID({newest, older}, at(1180)), std::nullopt); // exactly 180 s
}
