/*
 * Tests JournalModel's erasing of measurements on a file-backed AppDatabase filled with synthetic
 * history. EraseFixture fills the store, then makeModels wires StatsModel, StatsNavigation and
 * JournalModel together, with hooks that count resets, savings refreshes and receipt clears. All
 * model work runs on the manual executors queue and main, so nothing happens until settle. The
 * tests compare table counts read with SQL, file size, vacuum count and the list sizes published
 * before and after the erase.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/store/RecordTable.h"
#include "core/store/WriteContext.h"
#include "core/support/Preferences.h"
#include "core/store/StoreTestSupport.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"

namespace vantorel {
namespace {

using stats_test::settle;
using stats_test::utc;

// Day zero of the filled history; the monthly health samples are spaced from it as well.
const Instant kYearStart = utc("2024-03-01T00:00:00Z");

// History on a real file: per day three battery sessions with
// their windows (one an hour, twenty processes each), one charge, two sleep
// episodes; and a health sample a month.
struct EraseFixture : ::testing::Test {
    test::ScratchDir dir;
    // The store is a real file, so its size and vacuuming can be measured.
    std::filesystem::path file = dir.file("vantorel.sqlite");
    ManualClock clock{utc("2025-03-01T12:00:00Z")};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db;
    ManualExecutor queue, main;
    // Counters raised by JournalModel's hooks, checked after an erase.
    int resets = 0, savings = 0, receipts = 0;

    void SetUp() override {
        db = AppDatabase::makeShared(file, prefs, clock, {});
        // Erasing must shrink an actual file, so an in-memory store would defeat the test.
        ASSERT_FALSE(db->isInMemory());
    }

    // Each day holds sessions at 01:00, 07:00 and 13:00, each 3 h and 30 Wh, with three hourly
    // windows of 20 processes tied to the session by sessionStartedAt. That makes 9 windows a day,
    // plus one hour-long charge at 20:00 and a sleep at 00:00 with a wake at 00:50. All days go in
    // one write.
    void fill(int days) {
        db->queue().write([&](WriteContext& ctx) {
            for (int day = 0; day < days; ++day) {
                const Instant dayStart = kYearStart.addingSeconds(86'400.0 * day);
                for (int s = 0; s < 3; ++s) {
                    const Instant start = dayStart.addingSeconds(3600.0 * (1 + 6 * s));
                    auto summary = stats_test::session(start.identifier(), start, start.addingSeconds(3 * 3600.0), 10'800);
                    summary.energyWh = 30;
                    RecordTable::save(ctx.db, summary);
                    for (int h = 0; h < 3; ++h) {
                        std::vector<ProcessEnergy> processes;
                        for (int p = 0; p < 20; ++p)
                            processes.push_back(stats_test::process("org.example.app" + std::to_string(p), 0.001));
                        auto w = stats_test::window(start.addingSeconds(3600.0 * h), 0.3, 90, processes);
                        w.sessionStartedAt = start;
                        RecordTable::save(ctx.db, w);
                    }
                }
                ChargeSummary c;
                c.id = dayStart.addingSeconds(20 * 3600.0).identifier();
                c.startedAt = dayStart.addingSeconds(20 * 3600.0);
                c.endedAt = c.startedAt.addingSeconds(3600);
                RecordTable::save(ctx.db, c);
                for (auto kind : {SleepEpisode::Kind::sleep, SleepEpisode::Kind::wake})
                    RecordTable::save(ctx.db, SleepEpisode::make(dayStart.addingSeconds(kind == SleepEpisode::Kind::sleep ? 0 : 3000),
                                                                 kind, 3000, 50, true, SleepEpisode::WakeReason::user,
                                                                 std::nullopt));
            }
            // Every table written is marked changed, so observers reread it.
            for (const char* e : {"energyWindow", "sessionSummary", "chargeSummary", "sleepEpisode"})
                ctx.markChanged(e);
        });
        // Twelve health samples, 30 days apart, losing 0.2 points each. Each one is saved on its
        // own outside the write above and must succeed.
        for (int m = 0; m < 12; ++m) {
            BatteryHealthSample h;
            h.id = "2024-" + std::string(m + 3 < 10 ? "0" : "") + std::to_string(m + 3);
            h.measuredAt = kYearStart.addingSeconds(86'400.0 * 30 * m);
            h.healthPercent = 95 - m * 0.2;
            ASSERT_TRUE(db->save(h).ok());
        }
    }

    std::unique_ptr<StatsModel> stats;
    std::unique_ptr<StatsNavigation> navigation;
    std::unique_ptr<JournalModel> journal;

    // The refreshJournal hook reads journal at call time, so it can be set before journal is
    // created. Opening the statistics window and settling lets the models load their first values.
    void makeModels() {
        JournalModel::Hooks hooks;
        hooks.resetSession = [this] { ++resets; };
        hooks.refreshSavings = [this] { ++savings; };
        hooks.clearQuitReceipt = [this] { ++receipts; };
        StatsModel::Hooks statsHooks;
        statsHooks.refreshJournal = [this] { journal->refreshJournal(); };
        stats = std::make_unique<StatsModel>(*db, queue, main, clock, nullptr, statsHooks);
        navigation = std::make_unique<StatsNavigation>(*stats, nullptr);
        journal = std::make_unique<JournalModel>(*db, queue, main, clock, *stats, *navigation, file, hooks);
        stats->setStatsWindowOpen(true);
        settle(queue, main);
    }

    // The table name is joined into the SQL and the single integer result is returned from the
    // read queue.
    std::int64_t count(const char* table) {
        return db->queue().read([&](Connection& c) {
            return *c.prepare(std::string("SELECT COUNT(*) FROM ") + table).scalar()->integer();
        });
    }
};

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST_F(EraseFixture, AYearErasedShrinksTheFileKeepsTheRestAndShowsNoBlankFrame) {
    fill(365);
    makeModels();
    ASSERT_FALSE(journal->sessions().get().empty());
    const auto charges = journal->chargeSummaries().get();
    ASSERT_FALSE(charges.empty());
    const auto before = AppDatabase::storageBytes(file);
    const int vacuums = db->vacuumCount();
    EXPECT_EQ(journal->storageBytes().get(), before);

    std::vector<std::size_t> sessionFrames, chargeFrames;
    auto s1 = journal->sessions().subscribe([&](const auto& v) { sessionFrames.push_back(v.size()); });
    auto s2 = journal->chargeSummaries().subscribe([&](const auto& v) { chargeFrames.push_back(v.size()); });
    std::optional<bool> outcome;
    journal->eraseMeasurements([&](const WriteStatus& s) { outcome = s.ok(); });
    // Right after the erase call, all 365 × 9 = 3285 windows and the session list are still
    // present, because nothing ran before the executors settled.
    EXPECT_EQ(count("energyWindow"), 365 * 9) << "nothing is written on the main thread";
    EXPECT_FALSE(journal->sessions().get().empty()) << "nothing is cleared before the store answers";
    settle(queue, main);

    ASSERT_EQ(outcome, true);
    const auto after = AppDatabase::storageBytes(file);
    // The message shows both sizes if the file did not shrink below half.
    EXPECT_LT(after, before / 2) << before << " -> " << after;
    EXPECT_EQ(journal->storageBytes().get(), after);
    EXPECT_EQ(count("energyWindow"), 0);
    EXPECT_EQ(count("sessionSummary"), 0);
    EXPECT_EQ(count("chargeSummary"), 365);
    // Charges (one a day), sleep episodes (two a day) and health samples survive the erase, while
    // windows and sessions are gone and one vacuum ran.
    EXPECT_EQ(count("sleepEpisode"), 730);
    EXPECT_EQ(count("batteryHealthSample"), 12);
    EXPECT_EQ(db->vacuumCount(), vacuums + 1);

    // One step from the old journal to the erased one: the sessions go once;
    // the charges (every one now, with no first session) never blank, so
    // their list never even changes.
    EXPECT_EQ(sessionFrames, std::vector<std::size_t>{0});
    EXPECT_TRUE(chargeFrames.empty());
    EXPECT_EQ(journal->chargeSummaries().get().size(), 365u);
    EXPECT_FALSE(journal->sessionsSince().get());
    EXPECT_TRUE(stats->statsBuckets().get().empty());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(receipts, 1);
    EXPECT_EQ(savings, 1);
}

TEST_F(EraseFixture, AFailedEraseIsReportedAndTheJournalReadAgain) {
    fill(20);
    makeModels();
    const auto sessions = journal->sessions().get();
    ASSERT_FALSE(sessions.empty());
    // A trigger aborts any delete on sessionSummary, so the erase fails inside the store.
    db->queue().writeWithoutTransaction([](Connection& c) {
        c.execute("CREATE TRIGGER keepSessions BEFORE DELETE ON sessionSummary BEGIN SELECT RAISE(ABORT, 'kept'); END");
    });
    std::vector<std::size_t> frames;
    auto sub = journal->sessions().subscribe([&](const auto& v) { frames.push_back(v.size()); });
    std::optional<bool> outcome;
    journal->eraseMeasurements([&](const WriteStatus& s) { outcome = s.ok(); });
    settle(queue, main);

    ASSERT_EQ(outcome, false);
    // All 20 × 9 = 180 windows remain, and the session list is unchanged, never blanked, with no
    // reset or receipt hook called.
    EXPECT_EQ(count("energyWindow"), 20 * 9);
    EXPECT_EQ(journal->sessions().get(), sessions);
    EXPECT_TRUE(frames.empty()) << "the list never blanked";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(receipts, 0);
}

} // namespace
} // namespace vantorel
