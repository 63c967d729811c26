/*
 * Tests how AppDatabase stores energy windows. persist writes an optional completed window, the
 * open window and an optional TTE sample together. Completed windows are served from a cache that
 * fills from the table on the first read and then follows the store's own writes. Streams report
 * the completed-window count after changes. storeAt spaces window starts 90 s apart, so expected
 * orders follow from slot numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "StoreRecords.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {
std::vector<std::string> storeIds(const auto& ws) {
    std::vector<std::string> out;
    for (const auto& w : ws) out.push_back(w.id);
    return out;
}
// E.g. storeAt(2) is kT0 plus 180 s, and storeAt(-9) is 810 s before kT0.
Instant storeAt(int slot) { return kT0.addingSeconds(90.0 * slot); }
} // namespace

TEST(WindowStore, PersistWritesSampleCompletedAndOpenWindowInOneGo) {
    MemoryStore s;
    auto open = window(storeAt(1), 30);
    // Stored as open anyway, as the first count below shows.
    open.isCompleted = true; // the store decides
    ASSERT_TRUE(s->persist(std::nullopt, open, std::nullopt));
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM energyWindow WHERE isCompleted = 0"), 1);
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM tteSample"), 0);

    const auto done = window(storeAt(1));
    // done has the same id as the open window saved above, so it replaces that row as completed. A
    // new open window starts at slot 2, and one TTE sample is added.
    ASSERT_TRUE(s->persist(done, window(storeAt(2), 10), tteFor(done)));
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM tteSample"), 1);
    auto completed = s->completedWindows(kT0);
    ASSERT_EQ(completed.size(), 1u);
    auto expected = done;
    expected.isCompleted = true;
    EXPECT_EQ(completed[0], expected); // every field, process list included, survives the round trip
    // The open window from the last persist becomes the current one.
    EXPECT_EQ(s->loadCurrentWindow()->id, storeAt(2).identifier());
}

TEST(WindowStore, AFailedWriteLeavesTableAndCacheAsTheyWere) {
    MemoryStore s;
    ASSERT_TRUE(s->completedWindows(kT0).empty()); // warm
    // The trigger aborts only the insert of the window whose id is refused.
    s.exec("CREATE TRIGGER refuse BEFORE INSERT ON energyWindow WHEN NEW.id = 'refused' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto bad = window(storeAt(2));
    bad.id = "refused";
    // The refused window is the open one, so the completed window and the TTE sample in the same
    // call must be rolled back too.
    const auto status = s->persist(window(storeAt(1)), bad, tteFor(window(storeAt(1))));
    EXPECT_FALSE(status.ok());
    // The error text carries the trigger's message.
    EXPECT_NE(status.error().find("refused"), std::string::npos);
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM energyWindow"), 0);
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM tteSample"), 0);
    EXPECT_EQ(s->cache().size(), 0u); // never a window the table does not hold
}

TEST(WindowStore, ColdCacheFillsFromTheTableOnFirstRead) {
    MemoryStore s;
    ASSERT_TRUE(s->persistCompleted(window(storeAt(3))));
    // Writes made while the cache is cold neither warm it nor add to it.
    EXPECT_FALSE(s->cache().isWarm());
    EXPECT_EQ(s->cache().size(), 0u);
    ASSERT_TRUE(s->persistCompleted(window(storeAt(1))));
    // The first read loads both rows sorted by start, slot 1 before slot 3, although slot 3 was
    // saved first.
    EXPECT_EQ(storeIds(s->completedWindows(kT0)), (std::vector<std::string>{storeAt(1).identifier(), storeAt(3).identifier()}));
    EXPECT_TRUE(s->cache().isWarm());
    // From memory now: a row changed behind the store's back is not seen.
    s.exec("DELETE FROM energyWindow");
    EXPECT_EQ(s->completedWindows(kT0).size(), 2u);
}

TEST(WindowStore, WarmCacheReplacesByIdAndPlacesEqualStartsAfter) {
    MemoryStore s;
    ASSERT_TRUE(s->completedWindows(kT0).empty());
    ASSERT_TRUE(s->persistCompleted(window(storeAt(1))));
    ASSERT_TRUE(s->persistCompleted(window(storeAt(2))));
    auto again = window(storeAt(1));
    again.totalEnergyWh = 9;
    // Same id as slot 1: replaces that cached window in place, now with energy 9.
    ASSERT_TRUE(s->persistCompleted(again));
    auto twin = window(storeAt(1));
    twin.id = "twin";
    // A different id with an equal start goes after the window already there.
    ASSERT_TRUE(s->persistCompleted(twin));
    const auto all = s->completedWindows(kT0);
    EXPECT_EQ(storeIds(all), (std::vector<std::string>{storeAt(1).identifier(), "twin", storeAt(2).identifier()}));
    EXPECT_EQ(all[0].totalEnergyWh, 9);
    // Reads share the cached windows instead of copying them.
    EXPECT_EQ(&s->completedWindows(kT0)[0], &all[0]);
}

TEST(WindowStore, CompletedWindowsSinceAndByIds) {
    MemoryStore s;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s->persistCompleted(window(storeAt(i))));
    // Runs every check once right after the cold writes and again with the cache filled; as the
    // cold-cache test shows, only the first read of the first pass goes to the table.
    for (bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        // Starting at slot 2 keeps slots 2 and 3, so a window that starts on the boundary is
        // included.
        EXPECT_EQ(s->completedWindows(storeAt(2)).size(), 2u);
        EXPECT_EQ(s->completedWindows(storeAt(9)).size(), 0u);
        EXPECT_EQ(s->completedWindows(storeAt(-9)).size(), 4u);
        // Unknown ids are ignored, and matches come back in start order, not request order.
        EXPECT_EQ(storeIds(s->completedWindows(std::vector<std::string>{storeAt(3).identifier(), storeAt(0).identifier(), "none"})),
                  (std::vector<std::string>{storeAt(0).identifier(), storeAt(3).identifier()}));
        EXPECT_TRUE(s->completedWindows(std::vector<std::string>{}).empty());
        const auto tail = s->completedWindows(storeAt(1));
        ASSERT_EQ(tail.size(), 3u);
        EXPECT_EQ(tail.back().id, storeAt(3).identifier());
        // The returned range's iterators span the same three windows that its size reports.
        EXPECT_EQ(tail.end() - tail.begin(), 3);
    }
}

TEST(WindowStore, CurrentWindowIsTheNewestOpenOneNoOlderThan270Seconds) {
    MemoryStore s;
    // An open window at kT0 lasting 30 s. The limit counts from kT0, its start: at 270 s it is
    // still current and at 270.001 s it is not, although that is only 240.001 s past its end.
    ASSERT_TRUE(s->persist(std::nullopt, window(kT0, 30), std::nullopt));
    s.clock.setWall(kT0.addingSeconds(270));
    EXPECT_TRUE(s->loadCurrentWindow().has_value());
    s.clock.setWall(kT0.addingSeconds(270.001));
    EXPECT_FALSE(s->loadCurrentWindow().has_value());
    // Still open, though: settled at the next start.
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM energyWindow WHERE isCompleted = 0"), 1);
}

TEST(WindowStore, AbandonedWindowsAreCompletedOrDeleted) {
    MemoryStore s;
    const auto kept = window(storeAt(5), 40);
    ASSERT_TRUE(s->persist(std::nullopt, kept, std::nullopt));
    // With kept as the only open window there is nothing to settle, so the call returns false.
    EXPECT_FALSE(s->completeAbandonedWindows(kept)); // only the kept one is open
    ASSERT_TRUE(s->persist(std::nullopt, window(storeAt(1), 0), std::nullopt));
    ASSERT_TRUE(s->persist(std::nullopt, window(storeAt(2), 60), std::nullopt));
    ASSERT_TRUE(s->completedWindows(kT0).empty()); // warm
    // Returns true once other open windows are settled. The zero-length one at slot 1 is deleted,
    // the 60 s one at slot 2 is completed, and the warm cache picks up the latter.
    EXPECT_TRUE(s->completeAbandonedWindows(kept));
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM energyWindow WHERE id = '" + storeAt(1).identifier() + "'"), 0);
    EXPECT_EQ(storeIds(s->completedWindows(kT0)), std::vector<std::string>{storeAt(2).identifier()});
    EXPECT_EQ(s->loadCurrentWindow()->id, kept.id); // untouched, still open
}

TEST(WindowStore, LastCompletedAndOldest) {
    MemoryStore s;
    EXPECT_FALSE(s->oldestCompletedTimestamp());
    EXPECT_FALSE(s->lastCompletedWindow());
    // Saved out of order and followed by an open window at slot 3, which these queries ignore.
    for (int i : {2, 0, 1}) ASSERT_TRUE(s->persistCompleted(window(storeAt(i))));
    ASSERT_TRUE(s->persist(std::nullopt, window(storeAt(3), 10), std::nullopt));
    EXPECT_EQ(s->lastCompletedWindow()->id, storeAt(2).identifier());
    // With an instant, it returns the newest completed window starting strictly before it: before
    // slot 2 that is slot 1, and before slot 0 there is none.
    EXPECT_EQ(s->lastCompletedWindow(storeAt(2))->id, storeAt(1).identifier());
    EXPECT_FALSE(s->lastCompletedWindow(storeAt(0)));
    EXPECT_EQ(s->oldestCompletedTimestamp(), storeAt(0));
}

TEST(WindowStore, DeleteOlderThanTakesOpenWindowsAndTheCacheFollows) {
    MemoryStore s;
    ASSERT_TRUE(s->persistCompleted(window(storeAt(0))));
    ASSERT_TRUE(s->persistCompleted(window(storeAt(2))));
    ASSERT_TRUE(s->persist(std::nullopt, window(storeAt(1), 20), std::nullopt));
    ASSERT_EQ(s->completedWindows(kT0).size(), 2u);
    // Removes slot 0 and the open window at slot 1, keeping the one that starts exactly at slot 2.
    ASSERT_TRUE(s->deleteWindows(storeAt(2)));
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM energyWindow"), 1);
    // The warm cache drops slot 0 as well.
    EXPECT_EQ(storeIds(s->completedWindows(kT0)), std::vector<std::string>{storeAt(2).identifier()});
}

TEST(WindowStore, OneUnreadableRowIsSkippedAndTheRestReturned) {
    MemoryStore s;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s->persistCompleted(window(storeAt(i))));
    // The process list no longer decodes for slot 1, so that row alone is skipped.
    s.exec("UPDATE energyWindow SET processEnergyList = '[{\"pid\":\"not a number\"}]' WHERE id = '" +
           storeAt(1).identifier() + "'");
    EXPECT_EQ(storeIds(s->completedWindows(kT0)), (std::vector<std::string>{storeAt(0).identifier(), storeAt(2).identifier()}));
    s.exec("UPDATE energyWindow SET clampTickCount = 'many' WHERE id = '" + storeAt(2).identifier() + "'");
    // The slot 2 row is now unreadable, so the answer falls back to slot 0. The cache still holds
    // a readable slot 2, so this answer comes from the table.
    EXPECT_EQ(s->lastCompletedWindow()->id, storeAt(0).identifier());
}

TEST(WindowStore, EraseKeepsHistoryTablesEmptiesCacheAndStreamsFire) {
    MemoryStore s;
    ASSERT_TRUE(s->persistCompleted(window(storeAt(0))));
    ASSERT_TRUE(s->save(session("s", kT0, storeAt(1), 1, 80, 70)));
    ChargeSummary charge;
    charge.id = "c";
    charge.startedAt = charge.endedAt = kT0;
    ASSERT_TRUE(s->save(charge));
    auto windows = s->completedWindowsStream();
    auto sessions = s->sessionSummaryStream();
    EXPECT_EQ(windows.tryNext(), 1);
    // Both streams deliver their current value as soon as they are read.
    EXPECT_EQ(sessions.tryNext(), "1|2025-03-01 08:01:30.000|0.0");

    ASSERT_TRUE(s->eraseMeasurements());
    // Erasing emits the emptied value once, and the next tryNext finds nothing new.
    EXPECT_EQ(windows.tryNext(), 0);
    EXPECT_EQ(windows.tryNext(), std::nullopt); // once
    EXPECT_EQ(sessions.tryNext(), "0||0");
    // The cache is emptied but stays warm, so the row inserted behind the store below is not read
    // back.
    EXPECT_TRUE(s->cache().isWarm());
    s.exec("INSERT INTO energyWindow (id, timestamp, totalEnergyWh, avgWatts, durationSeconds, firstRemainingWh, "
           "lastRemainingWh, processEnergyList, isCompleted) VALUES ('x', '2025-03-01 08:00:00.000', 0,0,0,0,0,'[]',1)");
    EXPECT_TRUE(s->completedWindows(kT0).empty()); // answered from memory, no read
    // Charge summaries survive the erase; session summaries do not.
    EXPECT_EQ(s->chargeSummaries(std::nullopt).size(), 1u);
    EXPECT_EQ(s->allSessionSummaries().size(), 0u);
}

TEST(WindowStore, StreamsSkipUnchangedValuesAndOpenWindowWrites) {
    MemoryStore s;
    auto windows = s->completedWindowsStream();
    EXPECT_EQ(windows.tryNext(), 0);
    ASSERT_TRUE(s->persist(std::nullopt, window(storeAt(0), 10), std::nullopt));
    // Rewriting the open window changes no completed window, so the stream stays silent.
    ASSERT_TRUE(s->persist(std::nullopt, window(storeAt(0), 20), std::nullopt));
    EXPECT_EQ(windows.tryNext(), std::nullopt);
    ASSERT_TRUE(s->persist(window(storeAt(0)), window(storeAt(1), 5), std::nullopt));
    // Completing slot 0 emits the new count 1; next waits up to 100 ms for it.
    EXPECT_EQ(windows.next(std::chrono::milliseconds(100)), 1);
    // Deleting windows that start before slot 5 removes it, and the count returns to 0.
    ASSERT_TRUE(s->deleteWindows(storeAt(5)));
    EXPECT_EQ(windows.tryNext(), 0);
    windows.cancel();
    ASSERT_TRUE(s->persistCompleted(window(storeAt(7))));
    // After cancel, a further completed write yields nothing.
    EXPECT_EQ(windows.tryNext(), std::nullopt);
}

TEST(WindowStore, StreamCloserWakesAListenerBlockedOnAnotherThread) {
    MemoryStore s;
    auto windows = s->completedWindowsStream();
    // The closer is taken before the stream moves into the thread, so the test can still end it
    // from here.
    auto closer = windows.closer();
    std::atomic<int> received{0};
    std::thread listener([&, w = std::move(windows)]() mutable {
        while (w.next()) received.fetch_add(1);
    });
    while (received.load() < 1) std::this_thread::yield(); // the first value comes at once
    // Wakes the listener's blocked next(), which returns empty and ends its loop.
    closer.close();
    listener.join();
    EXPECT_EQ(received.load(), 1);
    // The store's write still succeeds after its stream has been closed.
    ASSERT_TRUE(s->persistCompleted(window(storeAt(0)))); // the closed stream is not offered more
}
