/*
 * Tests HousekeepingService's periodic cleanup against an in-memory store: pruning old energy
 * windows, how often cleanup runs, and the monthly battery health row it writes. The Fixture gives
 * the service a health reader that counts its calls. The reader returns the configured reading
 * stamped with the run time, or nothing when reading is unset, so reads also serves as a count of
 * cleanup runs.
 */
#include <gtest/gtest.h>

#include "core/analysis/BatteryWear.h"
#include "core/store/HousekeepingService.h"
#include "StoreRecords.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

BatteryHealthSample health(std::string month, Instant at, double percent, std::optional<std::int64_t> cycles) {
    BatteryHealthSample b;
    b.id = std::move(month);
    b.measuredAt = at;
    b.healthPercent = percent;
    b.cycleCount = cycles;
    return b;
}

struct Fixture {
    MemoryStore store;
    std::optional<BatteryHealthSample> reading;
    int reads = 0;
    HousekeepingService service{*store.db, [this](Instant now) -> std::optional<BatteryHealthSample> {
                                    ++reads;
                                    if (!reading) return std::nullopt;
                                    auto r = *reading;
                                    r.measuredAt = now;
                                    return r;
                                },
                                BatteryWear::clamped};
};

} // namespace

TEST(Housekeeping, RetentionBoundaryIsExactToTheMillisecond) {
    Fixture f;
    const Instant run = kT0.addingSeconds(10 * 86400.0);
    // 172800 s is two days, so keptAt sits exactly on the retention edge and goneAt is one
    // millisecond older.
    const Instant keptAt = run.addingSeconds(-172800);
    const Instant goneAt = keptAt.addingMillis(-1);
    for (Instant t : {keptAt, goneAt}) {
        auto w = window(t);
        // Ids taken from the timestamps keep the two rows distinct.
        w.id = t.iso8601Millis();
        ASSERT_TRUE(f.store->persistCompleted(w));
    }
    // Reading first loads the cache, so the read after cleanup checks that pruning drops the
    // cached row as well as the table row.
    ASSERT_EQ(f.store->completedWindows(goneAt).size(), 2u); // warm, so the cache must follow too
    f.service.cleanup(run);
    const auto left = f.store->completedWindows(goneAt);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].timestamp, keptAt);
    EXPECT_EQ(f.store.count("SELECT COUNT(*) FROM energyWindow"), 1);
}

TEST(Housekeeping, RunsOnTheFirstTickThenAtMostHourly) {
    Fixture f;
    Instant t = kT0;
    f.service.cleanup(t);
    EXPECT_EQ(f.reads, 1);
    // Calls every 10 s, up to 3590 s after the first run, all fall inside the hour and must not
    // run.
    for (int i = 1; i < 360; ++i) f.service.cleanup(t.addingSeconds(10.0 * i)); // up to 3590 s
    EXPECT_EQ(f.reads, 1);
    f.service.cleanup(t.addingSeconds(3600));
    EXPECT_EQ(f.reads, 2);
    // Two hours before the last run: since the hour is counted from lastCleanupAt, this call is
    // skipped and lastCleanupAt stays at 3600 s.
    f.service.cleanup(t.addingSeconds(-7200)); // clock set back: waits until an hour past the last run
    EXPECT_EQ(f.reads, 2);
    EXPECT_EQ(f.service.lastCleanupAt(), t.addingSeconds(3600));
}

TEST(Housekeeping, NoHealthFigureStillPrunesAndWritesNoHealthRow) {
    Fixture f;
    auto w = window(kT0);
    ASSERT_TRUE(f.store->persist(std::nullopt, w, tteFor(w)));
    // Forty days on is past retention, so the window and its tte sample are removed, and the empty
    // reader adds no health row.
    f.service.cleanup(kT0.addingSeconds(40 * 86400.0));
    EXPECT_EQ(f.store.count("SELECT COUNT(*) FROM energyWindow"), 0);
    EXPECT_EQ(f.store.count("SELECT COUNT(*) FROM tteSample"), 0);
    EXPECT_EQ(f.store.count("SELECT COUNT(*) FROM batteryHealthSample"), 0);
}

TEST(Housekeeping, MonthlyHealthIsHeldAtLastMonthUnlessTheBatteryWasReplaced) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> lastCycles, nowCycles;
        double stored;
    };
    // Last month is stored at 90 %, this month's earlier row at 91 %, and the new reading is 99 %.
    // With equal or more cycles, the stored value is held at last month's 90. Fewer cycles count
    // as a new battery, so 99 is kept. Either way, the cycle count is the new one.
    const Case cases[] = {
        {"same cycles", 300, 300, 90},
        {"more cycles", 300, 310, 90},
        {"fewer cycles: a new battery", 300, 5, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.store->save(health("2025-02", kT0.addingSeconds(-86400 * 10.0), 90, c.lastCycles)));
        ASSERT_TRUE(f.store->save(health("2025-03", kT0.addingSeconds(-3600), 91, c.lastCycles)));
        f.reading = health("2025-03", kT0, 99, c.nowCycles);
        f.service.cleanup(kT0);
        const auto samples = f.store->healthSamples(12);
        ASSERT_EQ(samples.size(), 2u);
        // The current month's row is updated rather than added, so there are still two rows and
        // the second is March.
        EXPECT_EQ(samples[1].id, "2025-03");
        EXPECT_EQ(samples[1].healthPercent, c.stored);
        EXPECT_EQ(samples[1].cycleCount, c.nowCycles);
    }
}

TEST(Housekeeping, FirstHealthSampleIsStoredUnchanged) {
    Fixture f;
    f.reading = health("2025-03", kT0, 97.5, 12);
    f.service.cleanup(kT0);
    const auto samples = f.store->healthSamples(2);
    ASSERT_EQ(samples.size(), 1u);
    // With no earlier month to hold it to, the reading is stored as read, including the measuredAt
    // set from the run time.
    EXPECT_EQ(samples[0], health("2025-03", kT0, 97.5, 12));
}
