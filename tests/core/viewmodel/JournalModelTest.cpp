/*
 * Tests JournalModel and StatsNavigation against an in-memory store, using a manual clock and two
 * manual executors. A refresh does its work only when settle drains both executors, so each test
 * saves rows, refreshes, settles and then reads the published values. The tests cover which
 * sessions and charges the journal keeps, and when the newest session counts as running. They also
 * cover what opening an entry does to the navigation state, how a chosen application, a reset and
 * night selection change that state, and how storage sizes are formatted.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"

namespace vantorel {
namespace {

using stats_test::session;
using stats_test::settle;
using stats_test::utc;

// The id comes from the start instant, so two charges with different starts never share an id.
// Every charge runs from 20% to 80%.
ChargeSummary charge(Instant start, Instant end) {
    ChargeSummary c;
    c.id = start.identifier();
    c.startedAt = start;
    c.endedAt = end;
    c.startChargePercent = 20;
    c.endChargePercent = 80;
    return c;
}

// The journal points at a database path that does not exist, so its storage size comes out as zero
// bytes.
struct JournalFixture : ::testing::Test {
    ManualClock clock{utc("2025-03-03T12:00:00Z")};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    int nightsCounted = 0;
    // The callback raises nightsCounted each time navigation reports an opened night. The night
    // test below shows this happens only when a night is chosen while none was selected.
    StatsNavigation navigation{stats, [this] { ++nightsCounted; }};
    JournalModel journal{*db, queue, main, clock, stats, navigation, "/nonexistent/vantorel.sqlite"};

    // An ASSERT inside a void helper ends only the helper on failure, not the calling test.
    void save(const SessionSummary& s) { ASSERT_TRUE(db->save(s).ok()); }
};

// Without any session there is no first-session cutoff, so both charges are kept, even the one two
// months before the clock's date.
TEST_F(JournalFixture, EmptyStoreGivesEmptyJournalAndEveryCharge) {
    ASSERT_TRUE(db->save(charge(utc("2025-01-01T08:00:00Z"), utc("2025-01-01T09:00:00Z"))).ok());
    ASSERT_TRUE(db->save(charge(utc("2025-03-01T08:00:00Z"), utc("2025-03-01T09:00:00Z"))).ok());
    journal.refreshJournal();
    // refreshJournal only queues work. The published list stays at its initial empty value until
    // the queue and main executors run.
    EXPECT_TRUE(journal.sessions().get().empty()) << "nothing before the queue ran";
    settle(queue, main);
    EXPECT_TRUE(journal.sessions().get().empty());
    EXPECT_FALSE(journal.sessionsSince().get());
    EXPECT_EQ(journal.chargeSummaries().get().size(), 2u);
}

// The fourth argument gives "short" only 120 measured seconds, and it is dropped. The kept
// sessions come back newest first. sessionsSince is the start of the earliest kept session, 03-02
// 08:00. The 03-01 charge starts before that and is dropped, while the 03-02 10:00 charge is kept.
TEST_F(JournalFixture, JournalKeepsWorthySessionsAndChargesSinceTheFirst) {
    save(session("s1", utc("2025-03-02T08:00:00Z"), utc("2025-03-02T09:00:00Z")));
    save(session("s2", utc("2025-03-03T08:00:00Z"), utc("2025-03-03T09:00:00Z")));
    save(session("short", utc("2025-03-03T10:00:00Z"), utc("2025-03-03T10:02:00Z"), 120));
    ASSERT_TRUE(db->save(charge(utc("2025-03-01T08:00:00Z"), utc("2025-03-01T09:00:00Z"))).ok());
    ASSERT_TRUE(db->save(charge(utc("2025-03-02T10:00:00Z"), utc("2025-03-02T11:00:00Z"))).ok());
    journal.refreshJournal();
    settle(queue, main);
    std::vector<std::string> ids;
    for (const auto& s : journal.sessions().get()) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"s2", "s1"}));
    EXPECT_EQ(journal.sessionsSince().get(), utc("2025-03-02T08:00:00Z"));
    ASSERT_EQ(journal.chargeSummaries().get().size(), 1u);
    EXPECT_EQ(journal.chargeSummaries().get()[0].startedAt, utc("2025-03-02T10:00:00Z"));
}

TEST_F(JournalFixture, PreviousAndLastSessionDependOnTheRunningOne) {
    save(session("old", utc("2025-03-03T08:00:00Z"), utc("2025-03-03T09:00:00Z")));
    save(session("new", utc("2025-03-03T10:00:00Z"), utc("2025-03-03T11:00:00Z")));
    journal.refreshJournal();
    settle(queue, main);
    struct Case {
        double secondsAfterEnd;
        std::optional<std::string> running;
        std::string previous;
    } cases[] = {{179, "new", "old"}, {180, std::nullopt, "new"}};
    for (const auto& c : cases) {
        const Instant now = utc("2025-03-03T11:00:00Z").addingSeconds(c.secondsAfterEnd);
        EXPECT_EQ(journal.runningSessionID(now), c.running);
        EXPECT_EQ(journal.previousSession(now)->id, c.previous);
    }
    EXPECT_EQ(journal.lastSessionReceipt(false)->id, "new"); // on mains, even while "running"
    // Passing true gives no receipt at all, while passing false gives the newest session whatever
    // the time.
    EXPECT_FALSE(journal.lastSessionReceipt(true));
}

// At 11:01, "new" is only 60 s past its end, so it is the running session. Because the list is
// newest first, it sits at all[0].
TEST_F(JournalFixture, OpeningAJournalEntry) {
    save(session("old", utc("2025-03-03T08:00:00Z"), utc("2025-03-03T09:00:00Z")));
    save(session("new", utc("2025-03-03T10:00:00Z"), utc("2025-03-03T11:00:00Z")));
    journal.refreshJournal();
    settle(queue, main);
    const auto all = journal.sessions().get();
    const Instant now = utc("2025-03-03T11:01:00Z");
    // Starting on the history tab with "old" selected shows that opening the running entry clears
    // the selection.
    navigation.statsTab().set(StatsTab{StatsTab::history});
    navigation.selectedSessionID().set("old");

    // Opening the running entry switches to the session tab and clears the stored selection, so
    // selectedSession finds nothing.
    journal.openSessionFromJournal(all[0], now); // the running session
    EXPECT_EQ(navigation.statsTab().get(), StatsTab{StatsTab::session});
    EXPECT_FALSE(navigation.selectedSessionID().get());
    EXPECT_FALSE(journal.selectedSession());

    navigation.statsTab().set(StatsTab{StatsTab::history});
    // Opening a stored entry leaves the tab as it was and selects that entry's id.
    journal.openSessionFromJournal(all[1], now);
    EXPECT_EQ(navigation.statsTab().get(), StatsTab{StatsTab::history});
    EXPECT_EQ(journal.selectedSession()->id, "old");

    // selectedSession looks the id up among the loaded sessions. An id that is not among them
    // gives nothing, even though the id itself is set.
    navigation.selectedSessionID().set("gone");
    EXPECT_FALSE(journal.selectedSession());
    // journalDestination is running only when the entry's id equals the running id. A different
    // id, or no running id, yields a Stored destination carrying the entry's id.
    EXPECT_TRUE(JournalModel::journalDestination("a", "a").isRunning());
    EXPECT_EQ(JournalModel::journalDestination("a", "b"), JournalDestination{JournalDestination::Stored{"a"}});
    EXPECT_FALSE(JournalModel::journalDestination("a", std::nullopt).isRunning());
}

// Clearing the application keeps the chosen bucket. Setting any application id, even the one
// already set, clears the bucket.
TEST_F(JournalFixture, ChoosingAnApplicationLeavesTheChosenBucket) {
    const Instant bucket = utc("2025-03-03T10:00:00Z");
    stats.setSelectedStatsBucket(bucket);
    navigation.setSelectedAppID(std::nullopt);
    EXPECT_EQ(stats.selectedStatsBucket().get(), bucket);
    navigation.setSelectedAppID("org.example.editor");
    EXPECT_FALSE(stats.selectedStatsBucket().get());
    stats.setSelectedStatsBucket(bucket);
    navigation.setSelectedAppID("org.example.editor"); // unchanged value, still clears
    EXPECT_FALSE(stats.selectedStatsBucket().get());
}

// Every piece of selection state is set first, so the reset has something to clear in each.
TEST_F(JournalFixture, ResetReturnsToTheTopLevel) {
    navigation.setSelectedAppID("a");
    navigation.selectedSessionID().set("s");
    navigation.selectedPeriodAppName().set("Editor");
    navigation.batteryPage().set(BatteryPage::life);
    stats.setSelectedStatsBucket(utc("2025-03-03T10:00:00Z"));
    // A default gap is enough to make pendingNight non-empty.
    navigation.pendingNight().set(SessionGap{});
    navigation.setSelectedNight(SelectedNight{});
    int nightNotes = 0;
    auto sub = navigation.subscribeSelectedNight([&](const auto&) { ++nightNotes; });
    navigation.statsTab().set(StatsTab{StatsTab::battery});

    // The reset clears every selection and the stats bucket, and notifies night subscribers once,
    // while the tab is left alone.
    navigation.resetStatsNavigation();
    EXPECT_FALSE(navigation.selectedAppID().get());
    EXPECT_FALSE(navigation.selectedSessionID().get());
    EXPECT_FALSE(navigation.selectedPeriodAppName().get());
    EXPECT_FALSE(navigation.batteryPage().get());
    EXPECT_FALSE(stats.selectedStatsBucket().get());
    EXPECT_FALSE(navigation.pendingNight().get());
    EXPECT_FALSE(navigation.selectedNight());
    EXPECT_EQ(nightNotes, 1);
    EXPECT_EQ(navigation.statsTab().get(), StatsTab{StatsTab::battery}); // the tab stays
}

// Each setSelectedNight call notifies subscribers, even when an equal value replaces the current
// one. nightsCounted grows only on a change from no night to a night, so a reset makes the next
// opening count again.
TEST_F(JournalFixture, NightOpenedFromNoneCountsOnceAndEveryAssignmentNotifies) {
    int notes = 0;
    auto sub = navigation.subscribeSelectedNight([&](const auto&) { ++notes; });
    navigation.setSelectedNight(SelectedNight{});
    navigation.setSelectedNight(SelectedNight{}); // replaced by an equal one
    EXPECT_EQ(notes, 2);
    EXPECT_EQ(nightsCounted, 1);
    navigation.resetStatsNavigation();
    navigation.setSelectedNight(SelectedNight{});
    EXPECT_EQ(nightsCounted, 2);
}

// Zero and negative sizes give an empty string. Sizes use decimal units. Below a gigabyte the
// value is shown in MB with one decimal, which is dropped when it is zero (40 MB). 999,940,000
// bytes is 999.94 MB, which stays in MB as 999.9. From 1e9 bytes on, GB is used with up to two
// decimals (1.23 GB). The decimal separator follows the locale.
TEST(JournalStorageSize, MegabytesAndGigabytesOnly) {
    const LocaleContext us("en_US", "UTC"), de("de_DE", "UTC");
    struct Case {
        std::int64_t bytes;
        const LocaleContext& context;
        const char* text;
    } cases[] = {
        {0, us, ""},
        {-1, us, ""},
        {12'345'678, us, "12.3 MB"},
        {12'345'678, de, "12,3 MB"},
        {40'000'000, us, "40 MB"},
        {999'940'000, us, "999.9 MB"},
        {1'234'567'890, us, "1.23 GB"},
        {2'000'000'000, de, "2 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(JournalModel::storageSize(c.bytes, c.context), c.text) << c.bytes;
}

// The database path is missing, so the measured total is zero bytes and the formatted size is
// empty, matching the zero case above.
TEST_F(JournalFixture, StorageSizeIsEmptyWhenTheFilesAreMissing) {
    journal.refreshJournal();
    settle(queue, main);
    EXPECT_EQ(journal.storageBytes().get(), 0);
    EXPECT_EQ(journal.storageSize(), "");
}

} // namespace
} // namespace vantorel
