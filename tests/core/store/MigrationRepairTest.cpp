/*
 * Builds old store files from SQL fixtures and checks what the migrations leave behind: session
 * rows folded or chained together, defaults for columns added later, and a coverage repair that
 * clears measured seconds. SessionRow and sessions() read sessionSummary back in start order in a
 * comparable form, and operator<< lets gtest print mismatches. openFixture writes the fixture SQL
 * to a scratch file and opens it through AppDatabase, as the program does at start, so the
 * remaining migrations run on open.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/store/AppDatabase.h"
#include "core/store/Migrator.h"
#include "core/store/StoreSchema.h"
#include "core/support/Preferences.h"
#include "StoreTestSupport.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

struct SessionRow {
    std::string id, startedAt, endedAt;
    double energyWh, startCharge, endCharge;
    std::string topApps;
    double measuredSeconds;
    // Defaulted equality compares every field, the doubles exactly.
    bool operator==(const SessionRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SessionRow& r) {
    return os << r.id << " " << r.startedAt << ".." << r.endedAt << " " << r.energyWh << "Wh " << r.startCharge << "->"
              << r.endCharge << " " << r.topApps << " m=" << r.measuredSeconds;
}

// Ordering by startedAt makes the vectors compare position by position, whatever order the rows
// were inserted in.
std::vector<SessionRow> sessions(DatabaseQueue& q) {
    return q.read([](Connection& db) {
        std::vector<SessionRow> out;
        auto st = db.prepare("SELECT id, startedAt, endedAt, energyWh, startChargePercent, endChargePercent, topApps, "
                             "measuredSeconds FROM sessionSummary ORDER BY startedAt");
        while (st.step())
            out.push_back({st.text(0), st.text(1), st.text(2), st.real(3), st.real(4), st.real(5), st.text(6),
                           st.real(7)});
        return out;
    });
}

std::shared_ptr<AppDatabase> openFixture(const ScratchDir& dir, const std::string& sql, MemoryPreferences& prefs) {
    // The clock is static, so it is still alive after the function returns, whatever the database
    // keeps of it.
    static ManualClock clock;
    const auto file = dir.file("vantorel.sqlite");
    buildFileFromSql(file, sql);
    return AppDatabase::makeShared(file, prefs, clock, {});
}

} // namespace

TEST(MigrationRepair, OldSessionsFoldAndChainWithDefaultsForLaterColumns) {
    ScratchDir dir;
    MemoryPreferences prefs;
    auto db = openFixture(dir, fixture("layout_after_v9.sql"), prefs);
    ASSERT_FALSE(db->isInMemory());
    // Being on disk without the recovered flag means the old file was migrated in place, not set
    // aside.
    EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
    // The count is fixed here, so it must change whenever the number of migrations applied to this
    // fixture does.
    EXPECT_EQ(Migrator::appliedIdentifiers(db->queue()).size(), 28u);

    const std::vector<SessionRow> expected = {
        // 08:00-09:00 and 08:30-10:00 fold into one: the larger energy, the first start, the later end.
        {"2025-03-01T08:00:00Z", "2025-03-01 08:00:00.000", "2025-03-01 10:00:00.000", 10, 80, 60,
         R"([{"name":"Editor","share":0.5}])", 0},
        // 40 % then 41 %: joined, energies added, the second's apps taken over.
        {"2025-03-02T08:00:00Z", "2025-03-02 08:00:00.000", "2025-03-02 13:00:00.000", 7, 95, 30,
         R"([{"name":"Shell","share":0.25}])", 0},
        // 20 % then 22 %: both stay.
        {"2025-03-03T08:00:00Z", "2025-03-03 08:00:00.000", "2025-03-03 09:00:00.000", 5, 90, 20, "[]", 0},
        {"2025-03-03T12:00:00Z", "2025-03-03 12:00:00.000", "2025-03-03 13:00:00.000", 5, 22, 10, "[]", 0},
        // The unreadable row is left exactly as it was.
        {"2025-03-04T08:00:00Z", "2025-03-04 08:00:00.000", "2025-03-04 09:00:00.000", 1, 90, 89, "not json", 0},
    };
    EXPECT_EQ(sessions(db->queue()), expected);

    // Columns added after the fold read at their defaults.
    auto later = db->queue().read([](Connection& c) {
        auto st = c.prepare("SELECT powerProfile, baselineShare, sleepSecondsBefore, baselineParts, startReason, "
                            "osVersion, topAppName FROM sessionSummary WHERE id = '2025-03-01T08:00:00Z'");
        st.step();
        return std::vector<SqlValue>{st.column(0), st.column(1), st.column(2), st.column(3),
                                     st.column(4), st.column(5), st.column(6)};
    });
    // Later text columns read as empty JSON arrays, the numeric ones as 0.0, and the last three as
    // NULL.
    EXPECT_EQ(later, (std::vector<SqlValue>{"[]", 0.0, 0.0, "[]", SqlValue(), SqlValue(),
                                            SqlValue()}));
}

TEST(MigrationRepair, ChargeOfZeroNeverChains) {
    ScratchDir dir;
    MemoryPreferences prefs;
    std::string sql = fixture("layout_after_v9.sql");
    // a ends at 0 % before b starts at 1 %, and b ends at 0.5 % before c starts at 0 %. Each pair
    // is within a point, yet a zero on either side must keep all three rows apart.
    sql += "DELETE FROM sessionSummary;"
           "INSERT INTO sessionSummary VALUES "
           "('a', '2025-03-05 08:00:00.000', '2025-03-05 09:00:00.000', 1, 50, 0, NULL, '[]', '[]'),"
           "('b', '2025-03-05 10:00:00.000', '2025-03-05 11:00:00.000', 1, 1, 0.5, NULL, '[]', '[]'),"
           "('c', '2025-03-05 12:00:00.000', '2025-03-05 13:00:00.000', 1, 0, 0, NULL, '[]', '[]');";
    auto db = openFixture(dir, sql, prefs);
    EXPECT_EQ(sessions(db->queue()).size(), 3u);
}

TEST(MigrationRepair, PreV3WindowRowsTakeTheStatedDefaults) {
    ScratchDir dir;
    MemoryPreferences prefs;
    auto db = openFixture(dir, fixture("layout_after_v2.sql"), prefs);
    ASSERT_FALSE(db->isInMemory());
    auto row = db->queue().read([](Connection& c) {
        auto st = c.prepare("SELECT baselineConfidence, displayOnFraction, isMeasurementValid, blockEnergyWh, "
                            "sessionStartedAt, clampTickCount, managedEnergyWh FROM energyWindow WHERE id = ?");
        st.bindAll({"2025-03-01T08:00:00Z"});
        st.step();
        return std::vector<SqlValue>{st.column(0), st.column(1), st.column(2), st.column(3),
                                     st.column(4), st.column(5), st.column(6)};
    });
    // Rows written before v3 read back with these values in the columns they never had.
    EXPECT_EQ(row, (std::vector<SqlValue>{std::int64_t{1}, 1.0, std::int64_t{1}, "{}", SqlValue(),
                                          std::int64_t{0}, 0.05}));
}

TEST(MigrationRepair, CoverageRepairClearsOnlyAveragesAbove180Watts) {
    ScratchDir dir;
    const auto file = dir.file("vantorel.sqlite");
    {
        DatabaseQueue q(Connection::open(file, 1000));
        // Migrating only up to v15 lets the rows below be inserted before the v16 coverage repair
        // runs at open.
        StoreSchema::migrator().migrate(q, "v15_graphicsSplit");
        q.write([](WriteContext& ctx) {
            auto ins = ctx.db.prepare("INSERT INTO sessionSummary (id, startedAt, endedAt, energyWh, "
                                      "startChargePercent, endChargePercent, topAppPaths, measuredSeconds) "
                                      "VALUES (?, ?, ?, ?, 80, 20, '[]', ?)");
            const struct {
                const char* id;
                const char* start;
                // 181 Wh over 3600 s averages 181 W, and 180 Wh averages exactly 180 W. The third
                // row has no measured time at all.
                double wh, seconds;
            } rows[] = {{"over", "2025-03-01 08:00:00.000", 181, 3600},
                        {"at", "2025-03-02 08:00:00.000", 180, 3600},
                        {"unmeasured", "2025-03-03 08:00:00.000", 500, 0}};
            for (const auto& r : rows) {
                // reset lets the one prepared statement be bound and run again for each row.
                ins.reset();
                ins.bindAll({r.id, r.start, r.start, r.wh, r.seconds}).run();
            }
        });
    }
    MemoryPreferences prefs;
    ManualClock clock;
    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    std::map<std::string, double> measured;
    for (const auto& s : sessions(db->queue())) measured[s.id] = s.measuredSeconds;
    // Only the 181 W row is above 180 and is cleared to 0. The row at exactly 180 W keeps its 3600
    // s, and the row already at 0 s stays 0.
    EXPECT_EQ(measured, (std::map<std::string, double>{{"over", 0}, {"at", 3600}, {"unmeasured", 0}}));
}

TEST(MigrationRepair, EmptySessionTableOnlyRecordsTheRepairs) {
    ScratchDir dir;
    const auto file = dir.file("vantorel.sqlite");
    DatabaseQueue q(Connection::open(file, 1000));
    // On an empty table, the repair is still recorded as the last applied migration, and no rows
    // appear.
    StoreSchema::migrator().migrate(q, "v16_repairSessionCoverage");
    const auto applied = Migrator::appliedIdentifiers(q);
    EXPECT_EQ(applied.back(), "v16_repairSessionCoverage");
    EXPECT_TRUE(sessions(q).empty());
}
