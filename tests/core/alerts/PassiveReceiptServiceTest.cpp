/*
 * Exercises the passive receipt service through ReceiptFixture. An app exit while on battery, with
 * a confirmed battery source and more than 2 W of draw, starts a 120 s watch. The watch end stores
 * one receipt that uses the energy read at the exit and takes the app's promise track. Other exits
 * during the watch, any adapter reading, or the app running again at the end decide the outcome.
 * Expected manual exits, exits of the service's own app and weak readings are recorded at most,
 * never watched.
 */
#include <gtest/gtest.h>

#include "core/alerts/ReceiptFixture.h"

namespace vantorel {
namespace {

using test::ReceiptFixture;

TEST(PassiveReceiptService, MeasuresAnExitOverTheWatchAndStoresANaturalReceipt) {
    ReceiptFixture f;
    f.service.start();
    // 12 W and 40 Wh at exit time. The later reading of 8 W and 39 Wh gives the post-quit power,
    // but the stored energy stays 40.
    f.battery(true, 12, 40);
    f.service.notePromises({{"Editor", {"org.example.Editor"}, 30, 4, f.now()}}, f.now());
    const Instant exitAt = f.now();
    f.exitApp("org.example.Editor", "Editor");
    ASSERT_TRUE(f.service.isWatching());
    f.battery(true, 8, 39);
    f.run(119);
    EXPECT_TRUE(f.receipts().empty()) << "the watch lasts 120 s";
    f.run(1);
    EXPECT_FALSE(f.service.isWatching());
    const auto rows = f.receipts();
    ASSERT_EQ(rows.size(), 1u);
    const auto& r = rows[0];
    // The receipt id comes from the exit instant and bundle, so it is fixed before the watch ends.
    EXPECT_EQ(r.id, QuitReceiptSample::makeID(exitAt, "org.example.Editor"));
    EXPECT_EQ(r.trigger, "natural");
    EXPECT_EQ(r.outcome, "measured");
    EXPECT_EQ(r.preWatts, 12);
    EXPECT_EQ(r.postWatts, 8);
    EXPECT_EQ(r.remainingWh, 40) << "the energy at the exit, not the later one";
    EXPECT_TRUE(r.promiseWasShown);
    EXPECT_EQ(r.promisedMinutes, 30);
    EXPECT_EQ(r.promiseSampleCount, 1);
    EXPECT_TRUE(f.service.tracks().empty()) << "the receipt took the track";
}

TEST(PassiveReceiptService, WatchOutcomes) {
    struct Case {
        const char* name;
        std::function<void(ReceiptFixture&)> during; // at +60 s
        std::function<void(ReceiptFixture&)> atEnd;  // at +119 s
        const char* outcome;
        bool disturbed;
        bool overlapped;
    };
    // Each case acts at +60 s and optionally again just before the watch ends. The second exit
    // only marks the first watch as overlapped.
    const Case cases[] = {
        {"a second exit overlaps the watch", [](ReceiptFixture& f) { f.exitApp("org.example.Other", "Other"); },
         nullptr, "inconclusive", false, true},
        {"one check on the adapter disturbs it for good",
         [](ReceiptFixture& f) {
             // One reading on AC power, even if battery power returns 3 s later, marks the watch
             // disturbed until it ends, which makes it inconclusive.
             f.battery(false, 8, 39, PowerSource::ac);
             f.run(3);
             f.battery(true, 8, 39);
         },
         nullptr, "inconclusive", true, false},
        {"running again at the end is a relaunch even when overlapped",
         [](ReceiptFixture& f) { f.exitApp("org.example.Other", "Other"); },
         [](ReceiptFixture& f) { f.applications.applications.push_back({77, "org.example.Editor", std::nullopt}); },
         "relaunched", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptFixture f;
        f.service.start();
        f.battery(true, 12, 40);
        const Instant exitAt = f.now();
        f.exitApp("org.example.Editor", "Editor");
        f.battery(true, 8, 39);
        f.run(60);
        c.during(f);
        // runUntil then run(1) lands the watch end at exactly exitAt + 120 s, whatever time the
        // case used before.
        f.runUntil(exitAt.addingSeconds(119));
        if (c.atEnd) c.atEnd(f);
        f.run(1);
        const auto rows = f.receipts();
        ASSERT_EQ(rows.size(), 1u) << "the overlapping exit gets no receipt of its own";
        EXPECT_EQ(rows[0].outcome, c.outcome);
        EXPECT_EQ(rows[0].disturbed, c.disturbed);
        EXPECT_EQ(rows[0].overlapped, c.overlapped);
    }
}

TEST(PassiveReceiptService, ExitsThatStartNoWatch) {
    struct Case {
        const char* name;
        std::optional<bool> onBattery;
        std::optional<double> watts;
        std::optional<PowerSource> source;
        std::optional<std::string> bundleID;
    };
    // Exactly 2 W starts no watch, so the draw must be above 2 W. A source not yet known counts as
    // not on battery, and the own identifier is matched ignoring case.
    const Case cases[] = {
        {"exactly 2 W", true, 2, PowerSource::battery, "org.example.Editor"},
        {"on the adapter", false, 12, PowerSource::ac, "org.example.Editor"},
        {"source not yet confirmed", true, 12, std::nullopt, "org.example.Editor"},
        {"our own exit in another case", true, 12, PowerSource::battery, "IO.Vantorel.vantorel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptFixture f;
        f.service.start();
        f.battery(c.onBattery, c.watts, 40, c.source);
        f.exitApp(c.bundleID, "Editor");
        EXPECT_FALSE(f.service.isWatching());
        f.run(121);
        EXPECT_TRUE(f.receipts().empty());
    }
    // This service is never started, yet handleExit on the own identifier in upper case still
    // leaves recentExits empty.
    ReceiptFixture own;
    own.battery(true, 12);
    own.service.handleExit("IO.VANTOREL.VANTOREL", "Vantorel", own.now());
    EXPECT_TRUE(own.service.recentExits().empty()) << "our own exit is not even recorded";
}

TEST(PassiveReceiptService, ExpectedManualExitIsRecordedButNotWatched) {
    ReceiptFixture f;
    f.battery(true, 12);
    const Instant t0 = f.now();
    f.service.expectManualExit({"org.example.Editor"}, t0);
    // The helper's identifier extends the expected one with a dot, so it counts as that app's
    // manual exit: recorded but not watched.
    f.service.handleExit("org.example.editor.helper", "Helper", t0.addingSeconds(100));
    EXPECT_FALSE(f.service.isWatching());
    ASSERT_EQ(f.service.recentExits().size(), 1u);

    // No identifier: never an expected manual exit, keyed by its name.
    f.service.expectManualExit({"Tool"}, t0);
    f.service.handleExit(std::nullopt, "Tool", t0.addingSeconds(100));
    EXPECT_TRUE(f.service.isWatching());
    EXPECT_EQ(f.service.recentExits().back().key, "Tool");
}

TEST(PassiveReceiptService, ManualExitExpiresAfter180Seconds) {
    // The expectation covers up to exactly 180 000 ms after it was set; at 180 001 ms the same
    // exit is watched as a natural one.
    for (const auto& [offsetMs, expected] : {std::pair{180'000, true}, std::pair{180'001, false}}) {
        ReceiptFixture f;
        f.battery(true, 12);
        const Instant t0 = f.now();
        f.service.expectManualExit({"org.example.Editor"}, t0);
        f.service.handleExit("org.example.Editor", "Editor", t0.addingMillis(offsetMs));
        EXPECT_EQ(f.service.isWatching(), !expected) << offsetMs;
    }
}

TEST(PassiveReceiptService, DestroyedMidWatchStoresNothingAndStopsObserving) {
    ReceiptFixture f;
    {
        // This second service has no own identifier and lives only in this scope, so it is
        // destroyed 3 s into its watch.
        PassiveReceiptService service(*f.db, f.live, f.workspace, f.applications, f.probe, f.scheduler, f.main,
                                      std::nullopt);
        service.start();
        f.battery(true, 12);
        f.exitApp("org.example.Editor", "Editor");
        EXPECT_TRUE(service.isWatching());
        f.scheduler.advance(std::chrono::seconds(3));
    }
    // Draining and running 200 s after destruction would let any leftover timer or observer store
    // a receipt; none may appear.
    f.main.drain();
    f.run(200);
    EXPECT_EQ(f.workspace.observerCount(), 0u);
    EXPECT_TRUE(f.receipts().empty());
}

} // namespace
} // namespace vantorel
