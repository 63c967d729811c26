/*
 * Exercises StatsBuckets, which turns energy windows into fixed-width time buckets. bucketWidth
 * chooses the grid from the span. buckets drops windows that are unusable, drops buckets measured
 * for less than half their width, and splits energy into application and baseline parts. scope
 * limits windows to the session that started last. The run helper lays down consecutive 90-second
 * windows, and stats_test::window takes the start, the energy and then the duration. One test
 * changes the process time zone and restores it before asserting, so the bucket grid can be shown
 * to be aligned to UTC.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "StatsTestSupport.h"
#include "core/design/ClockFormatter.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/StatsBuckets.h"

namespace vantorel {
namespace {

using stats_test::process;
using stats_test::utc;
using stats_test::window;

const Instant kStart = utc("2025-03-01T08:00:00Z");

// `count` consecutive 90-second windows from `start`.
std::vector<EnergyWindow> run(Instant start, int count, double energyWh = 0.1) {
    std::vector<EnergyWindow> out;
    for (int i = 0; i < count; ++i) out.push_back(window(start.addingSeconds(90.0 * i), energyWh));
    return out;
}

TEST(StatsBucketWidth, LadderKeepsAtMostTwelveBuckets) {
    struct Case {
        double span;
        double width;
    } cases[] = {
        {60, 300},               // anything short: five minutes
        {3600, 300},             // 12 × 5 min exactly
        {3601, 600},
        {7200, 600},             // two hours: ten minutes
        {30 * 3600, 14'400},     // 30 hours: four hours
        {12 * 86'400, 86'400},   // twelve days: one day
        {13 * 86'400, 86'400},   // beyond the ladder: still one day
    };
    // Each case gives 12 or fewer buckets except the last: 30 hours over 4-hour buckets gives 7.5,
    // and 13 days over one-day buckets gives 13, since one day is the widest step.
    for (const auto& c : cases) EXPECT_EQ(StatsBuckets::bucketWidth(c.span), c.width) << c.span;
}

TEST(StatsBuckets, NothingWithoutUsableWindowsOrSpan) {
    auto invalid = window(kStart, 0.1);
    invalid.isMeasurementValid = false;
    auto shortWindow = window(kStart, 0.1, 20);
    auto empty = window(kStart, 0);
    // The cases are, in order: no windows, an invalid window, a 20 s window, a window with zero
    // energy, and a window with zero duration. Each must yield no buckets.
    for (const auto& windows : std::vector<std::vector<EnergyWindow>>{
             {}, {invalid}, {shortWindow}, {empty}, {window(kStart, 0.1, 0)}})
        EXPECT_TRUE(StatsBuckets::buckets(windows, {}, kStart).empty());
}

TEST(StatsBuckets, HalfMeasuredBucketIsKeptLessIsDropped) {
    // Ten-minute grid (span two hours): the first bucket holds four windows
    // (360 s), the last, the running one, only three (270 s).
    auto windows = run(utc("2025-03-01T08:00:00Z"), 4);
    // The windows span from 08:00 to 09:54:30, about 6870 s, which is over 3600 and at most 7200,
    // so the width is 600 s. The first bucket has 360 s measured, at least half of 600, and is
    // kept. The last has 270 s measured and is dropped.
    for (auto& w : run(utc("2025-03-01T09:50:00Z"), 3)) windows.push_back(w);
    const auto buckets = StatsBuckets::buckets(windows, {}, kStart);
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0].id, utc("2025-03-01T08:00:00Z"));
    EXPECT_EQ(buckets[0].end, utc("2025-03-01T08:10:00Z"));
    EXPECT_EQ(buckets[0].measuredSeconds, 360);
    EXPECT_EQ(buckets[0].windowIDs.size(), 4u);
}

TEST(StatsBuckets, WindowOnABoundaryBelongsToTheLaterBucket) {
    // Five-minute grid: 08:00:00 + 4 × 75 s fills the first bucket, the
    // window at exactly 08:05:00 opens the second.
    std::vector<EnergyWindow> windows;
    // The span ends at 08:09:40, under an hour, so the grid is five minutes. The second bucket's 4
    // × 70 s = 280 s is more than half of 300 s, so that bucket survives too.
    for (int i = 0; i < 4; ++i) windows.push_back(window(kStart.addingSeconds(75.0 * i), 0.1, 75));
    for (int i = 0; i < 4; ++i) windows.push_back(window(kStart.addingSeconds(300 + 70.0 * i), 0.1, 70));
    const auto buckets = StatsBuckets::buckets(windows, {}, kStart);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[1].id, kStart.addingSeconds(300));
    EXPECT_EQ(buckets[1].windowIDs.front(), kStart.addingSeconds(300).identifier());
}

TEST(StatsBuckets, FourHourGridIsUtcWhateverTheLocalZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // tzset and LocaleContext::systemTimeZoneChanged follow each setenv so that
    // LocaleContext::user() picks up the zone. The test captures the zone first and checks it
    // afterwards.
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    LocaleContext::systemTimeZoneChanged();
    // 30 hours of 15-minute windows from 00:40 UTC (06:10 in Kolkata).
    std::vector<EnergyWindow> windows;
    for (int i = 0; i < 120; ++i)
        windows.push_back(window(utc("2025-03-01T00:40:00Z").addingSeconds(900.0 * i), 0.1, 900));
    const auto buckets = StatsBuckets::buckets(windows, {}, windows.front().timestamp);
    const auto zone = LocaleContext::user().timeZone;
    // The old TZ is restored before any assertion, so that a failing ASSERT, which returns early,
    // cannot leave the zone changed for later tests.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    LocaleContext::systemTimeZoneChanged();

    EXPECT_EQ(zone, "Asia/Kolkata");
    ASSERT_GE(buckets.size(), 2u);
    // 120 windows of 900 s cover 30 hours, which selects the 14 400 s grid. The buckets start at
    // 00:00 and 04:00 UTC, shown as 05:30 and 09:30 in Kolkata, UTC+5:30, rather than on local
    // four-hour marks.
    EXPECT_EQ(buckets[0].end.secondsSince(buckets[0].id), 14'400);
    const LocaleContext kolkata("de_DE", zone);
    EXPECT_EQ(ClockFormatter::time(buckets[0].id, kolkata), "05:30");
    EXPECT_EQ(ClockFormatter::time(buckets[1].id, kolkata), "09:30");
    EXPECT_EQ(buckets[0].id, utc("2025-03-01T00:00:00Z"));
}

TEST(StatsBuckets, ApplicationEnergyLeavesOutSystemProcessesButNotTheSimulator) {
    struct Case {
        const char* bundleID;
        bool isSystem;
        double appWh; // half the process's 0.2 Wh per window is the pool's, × 4 windows
    } cases[] = {
        {"org.example.editor", false, 0.4},
        {"com.apple.iphonesimulator", true, 0.4},
        {"com.apple.CoreSimulator.SimDevice", true, 0.4},
        {"systemd-journald", true, 0},
    };
    for (const auto& c : cases) {
        std::vector<EnergyWindow> windows;
        for (int i = 0; i < 4; ++i)
            windows.push_back(window(kStart.addingSeconds(90.0 * i), 1.0, 90, {process(c.bundleID, 0.2, c.isSystem)}));
        const auto buckets = StatsBuckets::buckets(windows, {}, kStart);
        ASSERT_EQ(buckets.size(), 1u) << c.bundleID;
        EXPECT_NEAR(buckets[0].appWh, c.appWh, 1e-9) << c.bundleID;
        EXPECT_NEAR(buckets[0].baselineWh, 4.0 - c.appWh, 1e-9) << c.bundleID;
    }
}

TEST(StatsBuckets, ProcessesAboveTheTotalLeaveNoNegativeBaseline) {
    std::vector<EnergyWindow> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(window(kStart.addingSeconds(90.0 * i), 0.1, 90, {process("org.example.render", 1.0)}));
    const auto buckets = StatsBuckets::buckets(windows, {}, kStart);
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0].baselineWh, 0);
    EXPECT_NEAR(buckets[0].appWh, 2.0, 1e-9);
    // The bucket total is the sum of the clamped parts, 2.0 Wh, not the measured 0.4 Wh.
    EXPECT_NEAR(buckets[0].totalWh(), 2.0, 1e-9);
}

TEST(StatsBuckets, ScopeIsTheNewestSessionInTimeOrder) {
    // Windows out of order; sessions newest-first and not: the latest start wins.
    std::vector<EnergyWindow> windows = {window(kStart.addingSeconds(3600), 0.1), window(kStart, 0.1),
                                         window(kStart.addingSeconds(1800), 0.1)};
    const BatterySession older{kStart, kStart, kStart.addingSeconds(900), 1, 0};
    const BatterySession newer{kStart.addingSeconds(1800), kStart.addingSeconds(1800), kStart.addingSeconds(3690), 1, 0};
    // The window at kStart lies before the newer session's start at 1800 s and is dropped. The
    // rest come back in ascending time although the input put 3600 s first.
    for (const auto& sessions : {std::vector{older, newer}, std::vector{newer, older}}) {
        const auto scoped = StatsBuckets::scope(windows, sessions, kStart);
        ASSERT_EQ(scoped.size(), 2u);
        EXPECT_EQ(scoped[0].timestamp, kStart.addingSeconds(1800));
        EXPECT_EQ(scoped[1].timestamp, kStart.addingSeconds(3600));
    }
    // With no sessions nothing restricts the scope, and the earliest window comes first after
    // sorting.
    EXPECT_EQ(StatsBuckets::scope(windows, {}, kStart).front().timestamp, kStart);
}

} // namespace
} // namespace vantorel
