/*
 * Tests FunnelTracker through a Funnel bundle of in-memory preferences, a manual clock, a
 * recording service and usage counters. A once-only event is marked sent under a
 * "vantorel.funnel.sent." key only when the service is recording and takes it. While the service
 * is off the event is held back for a later call, but counters stored in the preferences keep
 * counting. Later calls then send it with the values first recorded. Events such as receipts are
 * sent on every call.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RecordingService.h"
#include "core/analytics/FunnelTracker.h"

namespace vantorel {
namespace {

using testing::RecordingService;

// One fixed launch instant, so the stored install time and minute counts can be compared exactly.
const Instant launch = Instant::fromSeconds(1'741'330'800);

// Members are constructed in declaration order, so the preferences, clock, service and counters
// all exist before the tracker that is given them.
struct Funnel {
    MemoryPreferences defaults;
    ManualClock clock{launch};
    RecordingService service;
    UsageCounters counters{defaults};
    FunnelTracker tracker{service, counters, defaults, clock};
};

// noteLaunch(false) stores the install instant but sends nothing. The no-battery event goes once
// despite two calls. A launch with a battery a day later sends firstLaunch once and keeps the
// first install instant.
TEST(FunnelTracker, LaunchStoresTheInstallOnceAndSendsOnlyWithABattery) {
    Funnel f;
    f.tracker.noteLaunch(false);
    EXPECT_EQ(f.tracker.installedAt(), launch);
    EXPECT_TRUE(f.service.sent().empty());

    f.tracker.noteNoBattery(NoBatteryReason::desktop);
    f.tracker.noteNoBattery(NoBatteryReason::desktop);
    ASSERT_EQ(f.service.sent().size(), 1U);
    EXPECT_EQ(f.service.sent()[0].name, "Funnel.noBattery");
    EXPECT_EQ(f.service.sent()[0].parameters.at("Funnel.reason"), "desktop");

    f.clock.advance(std::chrono::hours(24));
    f.tracker.noteLaunch(true);
    f.tracker.noteLaunch(true);
    EXPECT_EQ(f.tracker.installedAt(), launch);
    EXPECT_EQ(f.service.count("Funnel.firstLaunch"), 1U);
    EXPECT_EQ(f.defaults.getBool("vantorel.funnel.sent.firstLaunch"), true);
}

// Minutes are counted from the stored install instant. 90 s gives 1 and 59 s gives 0, so partial
// minutes drop. 7260 s gives 121, and a measurement 600 s before launch gives 0, not a negative
// count.
TEST(FunnelTracker, FirstMeasurementMinutes) {
    struct Case {
        double secondsAfterLaunch;
        std::int64_t minutes;
    };
    for (auto c : {Case{90, 1}, Case{59, 0}, Case{-600, 0}, Case{7'260, 121}}) {
        Funnel f;
        f.tracker.noteLaunch(true);
        // noteLaunch(true) above stores the install instant these seconds are measured from.
        f.tracker.noteFirstMeasurement(launch.addingSeconds(c.secondsAfterLaunch));
        EXPECT_EQ(f.defaults.getInt(FunnelTracker::firstMeasurementMinutesKey), c.minutes) << c.secondsAfterLaunch;
        ASSERT_EQ(f.service.count("Funnel.firstMeasurement"), 1U);
        EXPECT_EQ(f.service.sent().back().parameters.at("Funnel.minutesToFirst"), std::to_string(c.minutes));
    }
}

// The first measurement, at 300 s, is stored while the service is off, so it is not marked sent.
// It is sent once the service records again, still carrying that first instant.
TEST(FunnelTracker, AFirstMeasurementWhileOffIsSentLaterWithTheFirstMinutes) {
    Funnel f;
    f.tracker.noteLaunch(true);
    f.service.recording = false;
    f.tracker.noteFirstMeasurement(launch.addingSeconds(300));
    EXPECT_FALSE(f.defaults.contains("vantorel.funnel.sent.firstMeasurement"));

    f.service.recording = true;
    f.tracker.noteFirstMeasurement(launch.addingSeconds(86'400));
    f.tracker.noteFirstMeasurement(launch.addingSeconds(2 * 86'400));
    ASSERT_EQ(f.service.count("Funnel.firstMeasurement"), 1U);
    // 300 s after launch is 5 minutes; the later measurements at one and two days neither replace
    // it nor send it again.
    EXPECT_EQ(f.service.sent().back().floatValue, 5.0);
    EXPECT_EQ(f.defaults.getInstant(FunnelTracker::firstMeasurementAtKey), launch.addingSeconds(300));
}

// The quit is counted while analytics is off, but its once-only event waits until a call made
// while recording.
TEST(FunnelTracker, QuitsCountWhileOffAndTheEventWaitsForConsent) {
    Funnel f;
    f.service.recording = false;
    f.tracker.noteQuit();
    EXPECT_EQ(f.defaults.getInt(UsageCounters::quitsKey), 1);
    EXPECT_FALSE(f.defaults.contains("vantorel.funnel.sent.quitPerformed"));
    EXPECT_TRUE(f.service.sent().empty());

    f.service.recording = true;
    f.tracker.noteQuit();
    f.tracker.noteQuit();
    // All three quits are counted, but quitPerformed goes only once.
    EXPECT_EQ(f.defaults.getInt(UsageCounters::quitsKey), 3);
    EXPECT_EQ(f.service.count("Funnel.quitPerformed"), 1U);
    EXPECT_EQ(f.defaults.getBool("vantorel.funnel.sent.quitPerformed"), true);
}

// receiptShown goes on every call. Its value is the second number minus the first: 25 - 40 = -15.
TEST(FunnelTracker, ReceiptsAreSentEveryTimeAndCardsOnce) {
    Funnel f;
    f.tracker.noteReceipt(40, 25, ReceiptOutcome::measured);
    f.tracker.noteReceipt(40, 25, ReceiptOutcome::measured);
    EXPECT_EQ(f.service.count("Funnel.receiptShown"), 2U);
    EXPECT_EQ(f.service.sent().back().floatValue, -15.0);

    f.tracker.noteCardShown(CardKind::spreadOut);
    f.tracker.notePopoverOpened();
    f.tracker.noteCardShown(CardKind::quitApp);
    ASSERT_EQ(f.service.count("Funnel.recommendationShown"), 1U);
    EXPECT_EQ(f.service.sent().back().parameters.at("Funnel.card"), "spreadOut");
    // The cards counter counts every card shown by kind, including quitApp, whose shown event was
    // not sent.
    EXPECT_EQ(*f.defaults.getJson(UsageCounters::cardsKey), (Json{{"quitApp", 1}, {"spreadOut", 1}}));
}

// A stored launch instant that does not parse is treated as missing, so a later first measurement
// gets 0 minutes.
TEST(FunnelTracker, AMalformedLaunchInstantCountsAsAbsent) {
    Funnel f;
    f.defaults.setString(FunnelTracker::firstLaunchAtKey, "yesterday");
    EXPECT_FALSE(f.tracker.installedAt());
    f.tracker.noteFirstMeasurement(launch.addingSeconds(3600));
    EXPECT_EQ(f.defaults.getInt(FunnelTracker::firstMeasurementMinutesKey), 0);
}

// Eight threads each call 50 times. The stats counter reaches 8 × 50 = 400, while each once-only
// event is sent exactly once.
TEST(FunnelTracker, OnceOnlyEventsAreSentOnceAcrossThreads) {
    Funnel f;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                f.tracker.noteStatsWindowOpened();
                f.tracker.noteSoCCountersMissing(CountersMissingReason::layout);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(f.service.count("Funnel.statsWindowOpened"), 1U);
    EXPECT_EQ(f.service.count("Funnel.socCountersMissing"), 1U);
    EXPECT_EQ(f.defaults.getInt(UsageCounters::statsOpensKey), 400);
}

} // namespace
} // namespace vantorel
