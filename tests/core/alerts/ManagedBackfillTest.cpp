/*
 * Tests for the backfill that adds managed (system-on-chip) power before and after each stored
 * quit receipt. Receipts wait in f.receipts() until a run either fills them from the completed
 * energy windows around the exit or closes them without any. A filled receipt then appears in
 * poolConfirmedQuits with its averages, window counts and fill time. The tests drive
 * backfillManagedDrops directly or through start() on the fixture's manual clock.
 */
#include <gtest/gtest.h>


#include <algorithm>

#include "core/alerts/ReceiptFixture.h"
#include "core/store/Connection.h"
#include "core/support/Log.h"
#include "support/LogCapture.h"

namespace vantorel {
namespace {

using test::ReceiptFixture;

// The key serves as both the receipt's id part and its app name, so tests can find rows by app
// name.
QuitReceiptSample receiptAt(Instant exitAt, const std::string& key, std::optional<Instant> session) {
    QuitReceiptSample r;
    r.id = QuitReceiptSample::makeID(exitAt, key);
    r.exitAt = exitAt;
    r.appName = key;
    r.trigger = "natural";
    r.sessionStartedAt = session;
    r.preWatts = 12;
    r.postWatts = 8;
    r.remainingWh = 40;
    r.outcome = "measured";
    return r;
}

// A completed 90 s window whose system-on-chip draw is `watts`.
EnergyWindow managedWindow(Instant at, double watts, std::optional<Instant> session) {
    EnergyWindow w;
    w.id = at.identifier();
    w.timestamp = at;
    w.durationSeconds = 90;
    w.isCompleted = true;
    w.managedMeasured = true;
    // Stored as energy over 90 s, so averaging reads back the same watts. For example, 10 W gives
    // 10 * 90 / 3600 = 0.25 Wh.
    w.cpuManagedEnergyWh = watts * 90 / 3600;
    w.sessionStartedAt = session;
    return w;
}

TEST(ManagedBackfill, FillsRowsOnceTheyAre360SecondsOld) {
    ReceiptFixture f;
    const Instant session = f.now();
    const Instant exit = session.addingSeconds(3600);
    // Six windows of 90 s each: three before the exit at 10 W and three after it at 4 W.
    for (int i = -3; i <= 3; ++i) {
        if (i == 0) continue;
        ASSERT_TRUE(f.db->persistCompleted(managedWindow(exit.addingSeconds(i * 90), i < 0 ? 10 : 4, session)));
    }
    // A window exactly at the exit belongs to neither side.
    ASSERT_TRUE(f.db->persistCompleted(managedWindow(exit, 100, session)));
    ASSERT_TRUE(f.db->save(receiptAt(exit, "org.example.Editor", session)));

    // Run one second short of the 360 s age that a receipt needs before it is filled.
    f.service.backfillManagedDrops(exit.addingSeconds(359));
    ASSERT_EQ(f.receipts().size(), 1u) << "359 s old: untouched";
    EXPECT_FALSE(f.receipts()[0].managedFilledAt);

    f.service.backfillManagedDrops(exit.addingSeconds(360));
    EXPECT_TRUE(f.receipts().empty());
    // The averages ignore the 100 W window at the exit, so only the three windows on each side
    // count.
    const auto filled = f.db->poolConfirmedQuits(0);
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_NEAR(*filled[0].preManagedWatts, 10, 1e-9);
    EXPECT_NEAR(*filled[0].postManagedWatts, 4, 1e-9);
    EXPECT_EQ(filled[0].preWindowCount, 3);
    EXPECT_EQ(filled[0].postWindowCount, 3);
    EXPECT_EQ(filled[0].managedFilledAt, exit.addingSeconds(360));
}

TEST(ManagedBackfill, ClosesRowsWithoutAProbe) {
    ReceiptFixture f;
    // The clock is moved far ahead so that a receipt 172800 s old can be saved after the fixture's
    // start time.
    const Instant now = f.now().addingSeconds(200000);
    const Instant recent = now.addingSeconds(-3600);
    // Windows before the exit but none after: the machine slept.
    ASSERT_TRUE(f.db->persistCompleted(managedWindow(recent.addingSeconds(-90), 10, std::nullopt)));
    ASSERT_TRUE(f.db->save(receiptAt(recent, "slept", std::nullopt)));
    ASSERT_TRUE(f.db->save(receiptAt(now.addingSeconds(-172800), "old", std::nullopt)));

    f.service.backfillManagedDrops(now);
    EXPECT_TRUE(f.receipts().empty()) << "both rows are done, even without managed watts";
    // Closed rows carry no managed watts, so neither row reaches the confirmed-quit pool.
    EXPECT_TRUE(f.db->poolConfirmedQuits(-1000).empty());
}

TEST(ManagedBackfill, StartRunsItAtOnceAndThenEvery300Seconds) {
    ReceiptFixture f;
    ASSERT_TRUE(f.db->save(receiptAt(f.now().addingSeconds(-400), "a", std::nullopt)));
    f.service.start();
    // The 400 s old receipt is handled by the run that start() performs at once.
    EXPECT_TRUE(f.receipts().empty());
    ASSERT_TRUE(f.db->save(receiptAt(f.now().addingSeconds(-100), "b", std::nullopt)));
    // No run happens before the 300th second, so the newer receipt still waits.
    f.run(299);
    EXPECT_EQ(f.receipts().size(), 1u);
    f.run(1);
    EXPECT_TRUE(f.receipts().empty()) << "460 s old at the 300 s run";
}

TEST(ManagedBackfill, AFailedSaveIsLoggedAndTheRunGoesOn) {
    ReceiptFixture f;
    ASSERT_TRUE(f.db->save(receiptAt(f.now().addingSeconds(-900), "refused", std::nullopt)));
    ASSERT_TRUE(f.db->save(receiptAt(f.now().addingSeconds(-800), "fine", std::nullopt)));
    // Triggers abort any insert or update of the row named refused, so only that row's save fails.
    f.db->queue().write([](WriteContext& ctx) {
        for (const char* when : {"INSERT", "UPDATE"})
            ctx.db.execute(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                           " ON quitReceiptSample WHEN NEW.appName = 'refused'"
                           " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    std::vector<std::string> lines;
    {
        // Captures the QuitReceipts log so the test can check the single error line from the
        // failed save.
        vantorel::testing::LogCapture log("QuitReceipts");
        f.service.backfillManagedDrops(f.now());
        lines = log.lines();
    }

    const auto awaiting = f.receipts();
    ASSERT_EQ(awaiting.size(), 1u) << "the next row was still filled";
    EXPECT_EQ(awaiting[0].appName, "refused") << "taken again by the next run";
    // Exactly one line is logged, and it carries the database's abort message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("error"), std::string::npos);
    EXPECT_NE(lines[0].find("disk full"), std::string::npos);
}

} // namespace
} // namespace vantorel
