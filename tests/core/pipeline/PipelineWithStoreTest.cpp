/*
 * Runs the pipeline for thirty simulated minutes of steady discharge against a real SQLite-backed
 * AppDatabasePipelineStore in a temporary directory. It then checks the file: completed windows on
 * a 90 s grid, each with a time-to-empty sample, and an open window left for a relaunch. It also
 * checks that housekeeping was called per tick and that in-place rewrites of the open window are
 * at least 30 s apart. WriteLog wraps the store to record those rewrites, and tteSampleIDs reads
 * the sample table directly through the SQLite C API.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "PipelineFakes.h"
#include "core/pipeline/AppDatabasePipelineStore.h"

using namespace vantorel;
using fakes::Machine;

namespace {

// Counts housekeeping calls without cleaning anything, so the test can check that the store asks
// for cleanup on each tick.
struct NoHousekeeping final : HousekeepingServiceProtocol {
    int calls = 0;
    void cleanup(Instant) override { ++calls; }
};

// Forwards to the real store and notes when each open window was written.
struct WriteLog final : PipelineStore {
    PipelineStore& inner;
    const Clock& clock;
    std::vector<std::pair<std::string, Duration>> openWrites; // (window id, elapsed) of rewrites in place
    explicit WriteLog(PipelineStore& s, const Clock& c) : inner(s), clock(c) {}
    std::optional<EnergyWindow> loadCurrentWindow() override { return inner.loadCurrentWindow(); }
    bool completeAbandonedWindows(const std::optional<EnergyWindow>& k) override {
        return inner.completeAbandonedWindows(k);
    }
    std::optional<EnergyWindow> lastCompletedWindow() override { return inner.lastCompletedWindow(); }
    std::optional<EnergyWindow> lastCompletedWindow(Instant b) override { return inner.lastCompletedWindow(b); }
    std::vector<EnergyWindow> completedWindows(Instant s) override { return inner.completedWindows(s); }
    bool persist(const std::optional<EnergyWindow>& completed, const EnergyWindow& current,
                 const std::optional<TTESample>& tte) override {
        // A persist with no completed window means the open window was rewritten in place, so only
        // those calls are logged, together with the clock's elapsed time.
        if (!completed) openWrites.emplace_back(current.id, clock.elapsed());
        return inner.persist(completed, current, tte);
    }
    bool persistCompleted(const EnergyWindow& w, const std::optional<TTESample>& tte) override {
        return inner.persistCompleted(w, tte);
    }
    bool save(const ChargeSummary& c) override { return inner.save(c); }
    bool save(const SessionSummary& s) override { return inner.save(s); }
    void cleanup(Instant d) override { inner.cleanup(d); }
};

// The ids of the time-to-empty samples in the file, read past the store.
std::set<std::string> tteSampleIDs(const std::filesystem::path& file) {
    std::set<std::string> ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id FROM tteSample", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    // The handle is closed even when opening failed, because sqlite3_open_v2 can still return a
    // handle; closing a null handle does nothing, and finalize above likewise accepts a null
    // statement.
    sqlite3_close(db);
    return ids;
}

} // namespace

TEST(PipelineWithStore, ThirtyMinutesOfDrainOnTheRealStore) {
    char tmpl[] = "/tmp/vantorel-pipeline-store-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array. The inner
    // block destroys the machine and the database before remove_all deletes the directory.
    const std::filesystem::path dir = mkdtemp(tmpl);
    const auto file = dir / "vantorel.sqlite";
    {
        Machine m;
        MemoryPreferences storePrefs;
        auto database = AppDatabase::makeShared(file, storePrefs, m.clock, AppDatabase::OpenOptions{});
        NoHousekeeping housekeeping;
        AppDatabasePipelineStore store(database, housekeeping);
        WriteLog log(store, m.clock);
        m.store = &log;

        double wh = 50;
        // Each call subtracts 10 × 10 / 3600 ≈ 0.0278 Wh, the energy of 10 W over 10 s, and
        // reports a 10 W discharge at the new level.
        m.battery.script = [&](Instant) {
            wh -= 10 * 10 / 3600.0;
            return fakes::discharging(10, wh);
        };
        auto p = m.makePipeline();
        p->start();
        m.run(1800);

        const auto completed = database->completedWindows(Instant::fromMillis(0)).toVector();
        // 1800 s holds 20 slots of 90 s; requiring at least 18 completed ones leaves room for the
        // still-open window and a first partial slot.
        ASSERT_GE(completed.size(), 18u);
        const auto samples = tteSampleIDs(file);
        for (const auto& w : completed) {
            EXPECT_EQ(w.timestamp.millis() % 90'000, 0) << w.id; // on the 90 s grid
            EXPECT_EQ(w.id, w.timestamp.identifier());
            EXPECT_TRUE(w.isCompleted);
            EXPECT_GT(w.totalEnergyWh, 0) << w.id;
            EXPECT_TRUE(samples.count(w.id)) << "no time-to-empty sample for " << w.id;
        }
        for (std::size_t i = 1; i < completed.size(); ++i)
            EXPECT_EQ(completed[i].timestamp.secondsSince(completed[i - 1].timestamp), 90.0);
        // The open window is in the file too: a relaunch finds it.
        const auto open = database->loadCurrentWindow();
        ASSERT_TRUE(open);
        EXPECT_FALSE(open->isCompleted);
        EXPECT_GT(housekeeping.calls, 100); // asked on every tick
        // Rewrites of one open window in place are at least 30 s apart.
        ASSERT_FALSE(log.openWrites.empty());
        int rewrites = 0;
        for (std::size_t i = 1; i < log.openWrites.size(); ++i) {
            if (log.openWrites[i].first == log.openWrites[i - 1].first) {
                ++rewrites;
                EXPECT_GE(log.openWrites[i].second - log.openWrites[i - 1].second, std::chrono::seconds(30))
                    << log.openWrites[i].first;
            }
        }
        EXPECT_GT(rewrites, 0);
    }
    std::filesystem::remove_all(dir);
}
