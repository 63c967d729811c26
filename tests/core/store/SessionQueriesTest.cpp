/*
 * Exercises the AppDatabase queries for session summaries, charge summaries, health samples, quit
 * receipts, sleep episodes and sample retention against an in-memory store. Each test builds
 * records with the StoreRecords.h helpers, saves them through the store's save methods and checks
 * what the query methods return. The checks cover ordering, inclusive cut-offs and the rollback of
 * a failed batch. Times are hour offsets from kT0, so the expected orders can be read straight off
 * the arguments.
 */
#include <gtest/gtest.h>

#include "StoreRecords.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {
// Turns an hour offset into an instant after kT0, e.g. h(3.5) is kT0 plus 12600 seconds.
Instant h(double hours) { return kT0.addingSeconds(hours * 3600); }

// Builds a receipt with a fixed app name and preWatts of 10; pre and post are the managed wattages
// whose drop the receipt test compares with 4.8 W.
QuitReceiptSample receipt(std::string id, double exitHours, std::string trigger, std::string outcome,
                          std::optional<double> pre, std::optional<double> post) {
    QuitReceiptSample q;
    q.id = std::move(id);
    q.exitAt = h(exitHours);
    q.appName = "Editor";
    q.trigger = std::move(trigger);
    q.outcome = std::move(outcome);
    q.preWatts = 10;
    q.preManagedWatts = pre;
    q.postManagedWatts = post;
    return q;
}

// Collects each record's id in the order the query returned them, so one assertion checks both
// membership and order.
std::vector<std::string> ids(const auto& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
}
} // namespace

TEST(SessionQueries, SameSessionUpdatesInPlaceAndKeepsTheLargerStoredEnergy) {
    MemoryStore s;
    auto first = session("a", h(0), h(1), 12, 80, 70);
    first.measuredSeconds = 3600;
    ASSERT_TRUE(s->save(first));
    // Same id "a" again: the end moves to 2 h and osVersion comes from the new row. The new
    // energyWh 10 and measuredSeconds 3000 are smaller than the stored 12 and 3600, so the stored
    // values must survive.
    auto grown = session("a", h(0), h(2), 10, 80, 60);
    grown.measuredSeconds = 3000;
    grown.osVersion = "6.8";
    ASSERT_TRUE(s->save(grown));
    const auto all = s->allSessionSummaries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].endedAt, h(2));
    EXPECT_EQ(all[0].energyWh, 12);
    EXPECT_EQ(all[0].measuredSeconds, 3600);
    EXPECT_EQ(all[0].osVersion, "6.8");
}

TEST(SessionQueries, FoldKeepsTheEarliestStoredIdentityAndDropsTheRest) {
    MemoryStore s;
    auto a = session("A", h(0), h(2), 5, 90, 70);
    a.startReason = SessionBoundary::Reason::adapter;
    a.sleepSecondsBefore = 60;
    ASSERT_TRUE(s->save(a));
    ASSERT_TRUE(s->save(session("B", h(3), h(4), 2, 60, 50)));
    // S spans 1 h to 3.5 h and overlaps both A (0 to 2 h) and B (3 to 4 h), so all three fold into
    // A, which has the earliest start.
    ASSERT_TRUE(s->save(session("S", h(1), h(3.5), 3, 75, 55))); // an earlier state of S
    // S's earlier row was folded into A right away; save the grown S again.
    auto sNow = session("S", h(1), h(5), 4, 75, 40);
    sNow.topApps = {SessionApp{"Shell", std::nullopt, 0.5}};
    ASSERT_TRUE(s->save(sNow));
    const auto all = s->allSessionSummaries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, "A");
    EXPECT_EQ(all[0].startedAt, h(0));
    EXPECT_EQ(all[0].startChargePercent, 90);
    EXPECT_EQ(all[0].startReason, SessionBoundary::Reason::adapter);
    EXPECT_EQ(all[0].sleepSecondsBefore, 60);
    EXPECT_EQ(all[0].endedAt, h(5));
    EXPECT_EQ(all[0].endChargePercent, 40);
    // A's id and start fields survive while the end and end charge come from the grown S; energyWh
    // stays at A's 5.
    EXPECT_EQ(all[0].energyWh, 5);
}

TEST(SessionQueries, TouchingSessionsFoldAndSeparateOnesStay) {
    MemoryStore s;
    ASSERT_TRUE(s->save(session("A", h(0), h(1), 1, 80, 70)));
    ASSERT_TRUE(s->save(session("far", h(5), h(6), 1, 80, 70)));
    // B starts exactly where A ends at 1 h, so touching sessions fold. "far" starts 3 h after B
    // ends and stays separate, and the result lists the newest first.
    ASSERT_TRUE(s->save(session("B", h(1), h(2), 1, 70, 60)));
    EXPECT_EQ(ids(s->allSessionSummaries()), (std::vector<std::string>{"far", "A"}));
    EXPECT_EQ(s->firstSessionDate(), h(0));
}

TEST(SessionQueries, FirstSessionDateOfAnEmptyTableIsAbsent) {
    MemoryStore s;
    EXPECT_FALSE(s->firstSessionDate());
    EXPECT_TRUE(s->allSessionSummaries().empty());
}

TEST(SessionQueries, ChargeSummariesNewestFirstAndSinceKeepsOneEndingThere) {
    MemoryStore s;
    // Charges c0, c1 and c2 cover 0 to 1 h, 2 to 3 h and 4 to 5 h; only c1 carries an adapter
    // wattage.
    for (int i = 0; i < 3; ++i) {
        ChargeSummary c;
        c.id = "c" + std::to_string(i);
        c.startedAt = h(i * 2);
        c.endedAt = h(i * 2 + 1);
        if (i == 1) c.adapterWatts = 65;
        ASSERT_TRUE(s->save(c));
    }
    EXPECT_EQ(ids(s->chargeSummaries(std::nullopt)), (std::vector<std::string>{"c2", "c1", "c0"}));
    // With since at 3 h, c1, which ends exactly at 3 h, is kept, so the cut-off against the end is
    // inclusive.
    EXPECT_EQ(ids(s->chargeSummaries(h(3))), (std::vector<std::string>{"c2", "c1"}));
    EXPECT_EQ(s->chargeSummaries(h(3))[1].adapterWatts, 65);
}

TEST(SessionQueries, HealthSamplesNewestLimitOldestFirst) {
    MemoryStore s;
    EXPECT_TRUE(s->healthSamples(2).empty());
    const char* months[] = {"2025-01", "2025-02", "2025-03"};
    for (int i = 0; i < 3; ++i) {
        BatteryHealthSample b;
        b.id = months[i];
        // Samples are 744 hours (31 days) apart, and healthPercent falls by one each time.
        b.measuredAt = h(24 * 31 * i);
        b.healthPercent = 95 - i;
        ASSERT_TRUE(s->save(b));
        if (i == 0) {
            // A limit larger than the row count returns just the rows there are.
            EXPECT_EQ(s->healthSamples(2).size(), 1u);
        }
    }
    // Limit 2 keeps the two newest samples but lists them oldest first.
    EXPECT_EQ(ids(s->healthSamples(2)), (std::vector<std::string>{"2025-02", "2025-03"}));
}

TEST(SessionQueries, ReceiptQueries) {
    MemoryStore s;
    ASSERT_TRUE(s->save(receipt("exact", 3, "natural", "inconclusive", 6.8, 2.0))); // drop exactly 4.8 W
    ASSERT_TRUE(s->save(receipt("small", 1, "manual", "measured", 6.0, 2.0)));
    ASSERT_TRUE(s->save(receipt("noPost", 2, "manual", "measured", 9.0, std::nullopt)));
    auto filled = receipt("filled", 0, "manual", "inconclusive", 20.0, 1.0);
    filled.managedFilledAt = h(1);
    ASSERT_TRUE(s->save(filled));
    // The drops are 4.8 W for exact, 4 W for small and 19 W for filled; noPost has no post value.
    // Only the two at or above 4.8 W pass, ordered by exit time, whatever their trigger.
    EXPECT_EQ(ids(s->poolConfirmedQuits(4.8)), (std::vector<std::string>{"filled", "exact"}));
    // Only manual receipts with outcome measured, in exit order; filled is manual but
    // inconclusive.
    EXPECT_EQ(ids(s->measuredManualQuits()), (std::vector<std::string>{"small", "noPost"}));
    // Every receipt without managedFilledAt, in exit order; filled is left out since its
    // managedFilledAt is set.
    EXPECT_EQ(ids(s->quitReceiptSamplesAwaitingManaged()), (std::vector<std::string>{"small", "noPost", "exact"}));
}

TEST(SessionQueries, SleepEpisodesSaveInOrderReplaceByIdAndRollBackTogether) {
    MemoryStore s;
    // An empty batch succeeds.
    EXPECT_TRUE(s->save(std::vector<SleepEpisode>{}));
    std::vector<SleepEpisode> episodes;
    for (int i = 0; i < 5; ++i)
        episodes.push_back(SleepEpisode::make(h(i), SleepEpisode::Kind::sleep, 60.0 * i, 80 - i, true,
                                              SleepEpisode::WakeReason::other, std::nullopt));
    // The trigger aborts only the insert of the third episode, so the save fails partway through
    // the batch.
    s.exec("CREATE TRIGGER refuse BEFORE INSERT ON sleepEpisode WHEN NEW.id = '" + episodes[2].id +
           "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(s->save(episodes).ok());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The failure prints exactly one line, and it starts with the save's error prefix.
    EXPECT_EQ(printed.rfind("❌ AppDatabase.save(sleepEpisodes:) error: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    // Nothing is stored: the two episodes before the refused one were rolled back with it.
    EXPECT_TRUE(s->sleepEpisodes().empty());

    s.exec("DROP TRIGGER refuse");
    auto later = SleepEpisode::make(h(0), SleepEpisode::Kind::sleep, 999.0, std::nullopt, std::nullopt,
                                    SleepEpisode::WakeReason::other, std::nullopt);
    episodes.push_back(later); // same id as the first: the last one wins
    // Six episodes with five distinct ids leave five rows, and the replacement holds the first
    // position.
    ASSERT_TRUE(s->save(episodes));
    const auto stored = s->sleepEpisodes();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0], later);
    EXPECT_EQ(stored[4], episodes[4]);
}

TEST(SessionQueries, EmptyBoundaryListWritesAndPrintsNothing) {
    MemoryStore s;
    ::testing::internal::CaptureStdout();
    // An empty list returns success without writing a row or printing an error line.
    EXPECT_TRUE(s->save(std::vector<SleepBoundarySample>{}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM sleepBoundarySample"), 0);
}

TEST(SessionQueries, SampleRetentionKeepsTheBoundary) {
    MemoryStore s;
    for (int i = 0; i < 3; ++i) {
        // Windows start at 0, 90 and 180 s and last 90 s each, so the TTE and pod pair samples are
        // measured at 90, 180 and 270 s.
        auto w = window(kT0.addingSeconds(90.0 * i));
        ASSERT_TRUE(s->persist(std::nullopt, w, tteFor(w)));
        PodPairSample p;
        p.id = "p" + std::to_string(i);
        p.measuredAt = tteFor(w).measuredAt;
        p.deviceID = "d";
        // Pod pair samples are written directly through the queue with RecordTable, not through a
        // store method.
        s->queue().write([&](WriteContext& ctx) { RecordTable::save(ctx.db, p); });
    }
    const Instant cut = kT0.addingSeconds(90.0 + 90.0); // the second sample's end
    ASSERT_TRUE(s->deleteTTESamples(cut));
    ASSERT_TRUE(s->deletePodPairSamples(cut));
    // The sample at 180 s lies exactly on the cut and survives alongside the one at 270 s. Only
    // the one at 90 s goes, leaving two rows in each table.
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM tteSample"), 2);
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM podPairSample"), 2);
}
