/*
 * Drives QuitReceiptMeasurement on QuitFixture's scripted battery, clock and queues. start() takes
 * a name, bundle IDs, pids and the promise on show, and run() then advances virtual seconds until
 * a receipt appears. Measured and inconclusive outcomes also leave one stored sample and one note.
 * The cases cover the two-minute window and the gate that only measures a draw over 2 W on
 * confirmed battery. They also cover the ten-second wait for an application to go, refusal of one
 * still running, and cancellation by a second start or cancel(). Sample keys, promise tracks and
 * rebuilding a receipt from a stored sample are tested last.
 */
#include <gtest/gtest.h>

#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/platform/fixture/FixtureWorkspace.h"
#include "QuitFixture.h"

using namespace vantorel;
using vantorel::test::QuitFixture;

namespace {

const std::vector<std::string> editorIDs{"org.example.Editor"};

// The measurement is built from this fixture's dependencies, so it reads the same battery, clock
// and store the test drives.
struct MeasurementFixture : QuitFixture {
    QuitReceiptMeasurement measurement{dependencies()};
    std::optional<QuitReceipt> receipt() { return measurement.quitReceipt().get(); }
};

TEST(QuitReceiptMeasurement, TwoMinutesOnBatteryGiveTheReceiptAndTheStoredSample) {
    // pre 10 W throughout; post draw, remaining energy and what happened meanwhile.
    const struct {
        const char* name;
        std::optional<double> postWatts;
        std::optional<double> remainingAtStart;
        bool leftBatteryMidway;
        double expectedDelta;
        std::int64_t expectedMinutes;
        const char* storedOutcome;
    } cases[] = {
        {"9 W of 10 W with 50 Wh left", 9.0, 50, false, 1.0, 33, "measured"},
        {"drop of 0.5 W is under 8 %", 9.5, 50, false, 0, 0, "inconclusive"},
        {"minutes truncate to 0", 9.0, 1.35, false, 0, 0, "inconclusive"},
        {"seen on mains midway", 9.0, 50, true, 0, 0, "inconclusive"},
        {"no reading at the end", std::nullopt, 50, false, 0, 0, "inconclusive"},
        {"no remaining energy anywhere", 9.0, std::nullopt, false, 0, 0, "inconclusive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementFixture f;
        // Sets the 10 W pre-quit draw before start, so the measurement takes it as the baseline.
        f.battery(10, c.remainingAtStart);
        const Instant exitAt = f.now();
        f.measurement.start("Editor", editorIDs, {500}, {.minutes = 40, .watts = 1.25});
        EXPECT_TRUE(f.measurement.isBusy());
        f.run(60);
        // A reading on mains in the middle of the window marks the sample disturbed.
        if (c.leftBatteryMidway) f.battery(10, c.remainingAtStart, false, PowerSource::ac);
        f.run(3);
        // The post reading arrives at 63 s; 56 more seconds reach 119, one short of the window.
        f.battery(c.postWatts, c.remainingAtStart);
        f.run(56);
        EXPECT_FALSE(f.receipt()) << "one pass short of 40";
        f.run(1);
        ASSERT_TRUE(f.receipt());
        const bool measured = std::string(c.storedOutcome) == "measured";
        EXPECT_EQ(*f.receipt(), (QuitReceipt{.appName = "Editor",
                                              .deltaWatts = c.expectedDelta,
                                              .minutesGained = c.expectedMinutes,
                                              .isolated = measured,
                                              .computedAt = exitAt.addingSeconds(120),
                                              .promisedMinutes = measured ? 40 : 0}));
        const auto stored = f.samples();
        ASSERT_EQ(stored.size(), 1u);
        const auto& s = stored[0];
        EXPECT_EQ(s.outcome, c.storedOutcome);
        EXPECT_EQ(s.id, QuitReceiptSample::makeID(exitAt, "org.example.Editor"));
        EXPECT_EQ(s.trigger, "manual");
        EXPECT_EQ(s.bundleID, std::optional<std::string>("org.example.Editor"));
        EXPECT_EQ(s.exitAt, exitAt);
        EXPECT_EQ(s.preWatts, 10);
        EXPECT_EQ(s.postWatts, c.postWatts);
        EXPECT_EQ(s.remainingWh, c.remainingAtStart);
        EXPECT_EQ(s.disturbed, c.leftBatteryMidway);
        EXPECT_FALSE(s.overlapped);
        EXPECT_EQ(s.promisedMinutes, std::optional<double>(40));
        EXPECT_EQ(s.promisedWatts, std::optional<double>(1.25));
        EXPECT_EQ(s.promiseAt, std::optional<Instant>(exitAt));
        EXPECT_TRUE(s.promiseWasShown);
        EXPECT_EQ(s.promiseSampleCount, 0);
        ASSERT_EQ(f.notes.size(), 1u);
        // Each note holds the promised minutes, the minutes gained and the outcome.
        EXPECT_EQ(f.notes[0], std::make_tuple(std::int64_t{40}, c.expectedMinutes,
                                              measured ? ReceiptOutcome::measured : ReceiptOutcome::inconclusive));
        EXPECT_EQ(f.savings.summary().get().totalMinutes, measured ? 33 : 0) << "savings follow the stored sample";
        EXPECT_FALSE(f.measurement.isBusy());
    }
}

// The boundary is strict: exactly 2 W is not measured, while 2.01 W is. Mains, an unconfirmed
// source or a missing draw also fall back to the wait.
TEST(QuitReceiptMeasurement, OnlyAMeasurableDrawOnBatteryIsMeasured) {
    const struct {
        const char* name;
        std::optional<double> watts;
        std::optional<PowerSource> source;
        bool measures;
    } cases[] = {
        {"exactly 2 W", 2.0, PowerSource::battery, false},
        {"just over 2 W", 2.01, PowerSource::battery, true},
        {"on mains", 10.0, PowerSource::ac, false},
        {"source not yet confirmed", 10.0, std::nullopt, false},
        {"no draw", std::nullopt, PowerSource::battery, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementFixture f;
        // The application stays running, so a wait that is chosen runs all ten passes and ends
        // refused. A measurable draw instead leaves the measurement busy.
        f.appRunning = true;
        f.battery(c.watts, 50, true, c.source);
        f.measurement.start("Editor", editorIDs, {}, {});
        f.run(10);
        // The wait gives up after ten one-second passes; a measurement is still running.
        EXPECT_EQ(f.receipt().has_value(), !c.measures);
        EXPECT_EQ(f.measurement.isBusy(), c.measures);
        EXPECT_TRUE(f.samples().empty());
    }
    // With no battery sample at all, the measurement takes the wait path and still ends with a
    // receipt within ten seconds.
    MeasurementFixture none;
    none.measurement.start("Editor", editorIDs, {}, {});
    none.run(10);
    EXPECT_TRUE(none.receipt()) << "no sample at all: the wait";
}

TEST(QuitReceiptMeasurement, TheWaitEndsWhenTheApplicationIsGoneAndStoresNothing) {
    MeasurementFixture f;
    f.battery(2.0);
    f.appRunning = true;
    const Instant start = f.now();
    f.measurement.start("Editor", editorIDs, {}, {});
    f.run(3);
    EXPECT_FALSE(f.receipt());
    f.appRunning = false;
    // The application is gone at the fourth pass. The receipt has only the name and time, and no
    // sample or note is stored.
    f.run(1);
    ASSERT_TRUE(f.receipt());
    EXPECT_EQ(*f.receipt(), (QuitReceipt{.appName = "Editor", .computedAt = start.addingSeconds(4)}));
    EXPECT_FALSE(f.measurement.isBusy());

    f.appRunning = true;
    f.measurement.start("Editor", editorIDs, {}, {});
    f.run(9);
    // Nine passes are not enough to refuse; the tenth pass refuses.
    EXPECT_FALSE(f.receipt()->refused);
    f.run(1);
    EXPECT_TRUE(f.receipt()->refused) << "still running after 10 s";
    EXPECT_TRUE(f.samples().empty());
    EXPECT_TRUE(f.notes.empty());
}

TEST(QuitReceiptMeasurement, AnApplicationStillRunningAfterTwoMinutesIsRefusedWithoutASample) {
    MeasurementFixture f;
    f.battery(10);
    f.appRunning = true;
    f.measurement.start("Editor", editorIDs, {}, {.minutes = 12, .watts = 1});
    // A lower post draw does not matter: an application still running when the window ends is
    // refused, not isolated, and leaves no sample.
    f.battery(5);
    f.run(120);
    ASSERT_TRUE(f.receipt());
    EXPECT_TRUE(f.receipt()->refused);
    EXPECT_FALSE(f.receipt()->isolated);
    EXPECT_TRUE(f.samples().empty());
    EXPECT_TRUE(f.notes.empty());
}

TEST(QuitReceiptMeasurement, ASecondQuitCancelsTheFirstWhichStoresNothing) {
    MeasurementFixture f;
    f.battery(10);
    f.measurement.start("Editor", editorIDs, {}, {});
    f.run(30);
    // The second start at 30 s replaces the first, so the only sample is Player's, keyed on the
    // second exit time.
    f.measurement.start("Player", {"org.example.Player"}, {}, {});
    const Instant second = f.now();
    f.battery(9);
    f.run(120);
    const auto stored = f.samples();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].appName, "Player");
    EXPECT_EQ(stored[0].exitAt, second);
    EXPECT_EQ(f.receipt()->appName, "Player");
    EXPECT_EQ(f.notes.size(), 1u);

    // Cancelled while its end is on its way through the queue.
    MeasurementFixture g;
    g.battery(10);
    g.measurement.start("Editor", editorIDs, {}, {});
    // Only the main thread is drained, so the end of the window is still queued when cancel()
    // runs. Settling afterwards then yields no receipt and no sample.
    for (int i = 0; i < 120; ++i) {
        g.scheduler.advance(std::chrono::seconds(1));
        g.main.drain();
    }
    g.measurement.cancel();
    g.settle();
    EXPECT_FALSE(g.receipt());
    EXPECT_TRUE(g.samples().empty());
}

TEST(QuitReceiptMeasurement, SampleKeysPromisesAndOverlap) {
    // Without bundle identifier the key is the name; a zero promise is not stored.
    MeasurementFixture f;
    f.battery(10);
    const Instant exitAt = f.now();
    // No bundle IDs, one pid and an empty promise: the key falls back to the name, and the
    // receipt's promise is 0.
    f.measurement.start("render-farm", {}, {4711}, {});
    f.battery(9);
    f.run(120);
    auto stored = f.samples();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, QuitReceiptSample::makeID(exitAt, "render-farm"));
    EXPECT_FALSE(stored[0].bundleID);
    EXPECT_FALSE(stored[0].promisedMinutes);
    EXPECT_FALSE(stored[0].promisedWatts);
    EXPECT_FALSE(stored[0].promiseWasShown);
    EXPECT_EQ(f.receipt()->promisedMinutes, 0);

    // Another application's exit during the measurement: stored as overlapped
    // and inconclusive, while the receipt still shows the saving. The promise
    // track the list showed is taken into the sample.
    QuitFixture g;
    FixtureWorkspace workspace;
    FixtureApplicationScopes scopes;
    FixtureProcessProbe probe;
    // The passive service shares the store, battery feed, scheduler and main thread with g. The
    // measurement reaches it through dependencies(&passive), so it can see other exits and take
    // the promise track.
    PassiveReceiptService passive{*g.db, g.live, workspace, scopes, probe, g.scheduler, g.main, std::nullopt};
    QuitReceiptMeasurement m{g.dependencies(&passive)};
    // Two notes 60 s apart, at 30 and then 36 minutes, become the stored low, high and count of 2.
    passive.notePromises({{"Editor", editorIDs, 30, 1.0, g.now()}}, g.now());
    g.run(60);
    passive.notePromises({{"Editor", editorIDs, 36, 1.2, g.now()}}, g.now());
    g.battery(10);
    m.start("Editor", editorIDs, {}, {.minutes = 36, .watts = 1.2});
    g.run(10);
    // This exit lands 10 s into the window, so the sample is overlapped and inconclusive. The
    // receipt still shows 33 isolated minutes.
    passive.handleExit(std::string("org.example.Other"), "Other", g.now());
    g.battery(9);
    g.run(110);
    stored = g.samples();
    auto manual = std::find_if(stored.begin(), stored.end(), [](const auto& s) { return s.trigger == "manual"; });
    ASSERT_NE(manual, stored.end());
    EXPECT_TRUE(manual->overlapped);
    EXPECT_EQ(manual->outcome, "inconclusive");
    EXPECT_EQ(manual->promisedMinutesLow, std::optional<double>(30));
    EXPECT_EQ(manual->promisedMinutesHigh, std::optional<double>(36));
    EXPECT_EQ(manual->promiseSampleCount, 2);
    ASSERT_TRUE(m.quitReceipt().get());
    EXPECT_TRUE(m.quitReceipt().get()->isolated);
    EXPECT_EQ(m.quitReceipt().get()->minutesGained, 33);
    EXPECT_TRUE(passive.tracks().empty()) << "the track was taken";
}

TEST(QuitReceiptMeasurement, ReceiptForAnApplicationPage) {
    QuitReceiptSample s;
    s.appName = "Editor";
    s.exitAt = Instant::fromMillis(1'740'800'000'000);
    s.preWatts = 10;
    s.postWatts = 9;
    s.remainingWh = 50;
    s.outcome = "measured";
    s.promisedMinutes = 31.9;
    s.promisedMinutesLow = 20.5;
    // The receipt is rebuilt from the stored fields: 10 to 9 W with 50 Wh gives 1 W and 33 min.
    // The promise of 31.9 becomes 31 and the low of 20.5 becomes 20.
    const auto r = QuitReceiptMeasurement::receiptFrom(s);
    EXPECT_EQ(r, (QuitReceipt{.appName = "Editor",
                              .deltaWatts = 1,
                              .minutesGained = 33,
                              .isolated = true,
                              .computedAt = s.exitAt,
                              .promisedMinutes = 31,
                              .promisedMinutesLow = 20}));
    // Without a post reading, both the drop and the minutes come out 0.
    s.postWatts.reset();
    EXPECT_EQ(QuitReceiptMeasurement::receiptFrom(s).deltaWatts, 0);
    EXPECT_EQ(QuitReceiptMeasurement::receiptFrom(s).minutesGained, 0);

    MeasurementFixture f;
    bool called = false;
    // The lookup answers through a callback. Settle runs the queues, so the callback has run
    // before the check, and it gets nothing for an application never measured.
    f.measurement.receipt("Editor", [&](std::optional<QuitReceipt> got) {
        called = true;
        EXPECT_FALSE(got) << "never measured";
    });
    f.settle();
    EXPECT_TRUE(called);
}

} // namespace
