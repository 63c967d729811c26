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

struct Col {
    std::string name, type;
    bool notNull;
    std::string dflt; // "" for none
    bool pk = false;
    bool operator==(const Col&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Col& c) {
    return os << c.name << " " << c.type << (c.notNull ? " NN" : "") << " default[" << c.dflt << "]"
              << (c.pk ? " pk" : "");
}

// The layout as the store documents it, column by column in physical order.
const std::map<std::string, std::vector<Col>>& expectedTables() {
    static const std::map<std::string, std::vector<Col>> t = {
        {"energyWindow",
         {{"id", "TEXT", false, "", true},
          {"timestamp", "DATETIME", true, ""},
          {"totalEnergyWh", "DOUBLE", true, ""},
          {"avgWatts", "DOUBLE", true, ""},
          {"durationSeconds", "DOUBLE", true, ""},
          {"firstRemainingWh", "DOUBLE", true, ""},
          {"lastRemainingWh", "DOUBLE", true, ""},
          {"processEnergyList", "TEXT", true, ""},
          {"isCompleted", "BOOLEAN", true, "0"},
          {"managedEnergyWh", "DOUBLE", true, "0"},
          {"baselineWatts", "DOUBLE", true, "0"},
          {"collectorPID", "INTEGER", true, "0"},
          {"processEnergyNJTotal", "INTEGER", true, "0"},
          {"activityTickCount", "INTEGER", true, "0"},
          {"baselineSource", "INTEGER", true, "0"},
          {"baselineConfidence", "INTEGER", true, "1"},
          {"backlightMicroAmps", "DOUBLE", true, "0"},
          {"displayOnFraction", "DOUBLE", true, "1"},
          {"externalDisplayCount", "INTEGER", true, "0"},
          {"baselineWattsMean", "DOUBLE", true, "0"},
          {"priorTickCount", "INTEGER", true, "0"},
          {"anchorTickCount", "INTEGER", true, "0"},
          {"railTickCount", "INTEGER", true, "0"},
          {"clampTickCount", "INTEGER", true, "0"},
          {"lastRawRemainingWh", "DOUBLE", true, "0"},
          {"isMeasurementValid", "BOOLEAN", true, "1"},
          {"cpuManagedEnergyWh", "DOUBLE", true, "0"},
          {"unattributedManagedEnergyWh", "DOUBLE", true, "0"},
          {"managedMeasured", "BOOLEAN", true, "0"},
          {"cpuUnattributedManagedEnergyWh", "DOUBLE", true, "0"},
          {"firstChargePercent", "DOUBLE", true, "0"},
          {"lastChargePercent", "DOUBLE", true, "0"},
          {"sessionStartedAt", "DATETIME", false, ""},
          {"uptimeSeconds", "DOUBLE", true, "0"},
          {"lastRawRemainingMAh", "DOUBLE", true, "0"},
          {"blockEnergyWh", "TEXT", true, "'{}'"},
          {"coalitionRemainderNJ", "INTEGER", true, "0"},
          {"coalitionMeasured", "BOOLEAN", true, "0"},
          {"gpuManagedEnergyWh", "DOUBLE", true, "0"},
          {"aneManagedEnergyWh", "DOUBLE", true, "0"}}},
        {"sessionSummary",
         {{"id", "TEXT", true, "", true},
          {"startedAt", "DATETIME", true, ""},
          {"endedAt", "DATETIME", true, ""},
          {"energyWh", "DOUBLE", true, ""},
          {"startChargePercent", "DOUBLE", true, ""},
          {"endChargePercent", "DOUBLE", true, ""},
          {"topAppName", "TEXT", false, ""},
          {"topAppPaths", "BLOB", true, ""},
          {"topApps", "TEXT", true, "'[]'"},
          {"powerProfile", "TEXT", true, "'[]'"},
          {"baselineShare", "DOUBLE", true, "0"},
          {"measuredSeconds", "DOUBLE", true, "0"},
          {"startReason", "TEXT", false, ""},
          {"sleepSecondsBefore", "DOUBLE", false, "0"},
          {"baselineParts", "TEXT", true, "'[]'"},
          {"osVersion", "TEXT", false, ""}}},
        {"batteryHealthSample",
         {{"id", "TEXT", true, "", true},
          {"measuredAt", "DATETIME", true, ""},
          {"healthPercent", "DOUBLE", true, ""},
          {"cycleCount", "INTEGER", false, ""},
          {"systemHealthPercent", "DOUBLE", false, ""}}},
        {"tteSample",
         {{"id", "TEXT", true, "", true},
          {"measuredAt", "DATETIME", true, ""},
          {"sessionStartedAt", "DATETIME", false, ""},
          {"systemMinutes", "DOUBLE", false, ""},
          {"remainingWh", "DOUBLE", true, ""},
          {"remainingMAh", "DOUBLE", true, ""},
          {"fullMAh", "DOUBLE", true, ""},
          {"measuredWatts", "DOUBLE", true, ""},
          {"chargePercent", "DOUBLE", true, ""},
          {"measuredSeconds", "DOUBLE", true, ""},
          {"isMeasurementValid", "BOOLEAN", true, ""}}},
        {"chargeSummary",
         {{"id", "TEXT", true, "", true},
          {"startedAt", "DATETIME", true, ""},
          {"endedAt", "DATETIME", true, ""},
          {"startChargePercent", "DOUBLE", true, ""},
          {"endChargePercent", "DOUBLE", true, ""},
          {"adapterWatts", "INTEGER", false, ""},
          {"maxDeliveredWatts", "DOUBLE", true, "0"}}},
        {"sleepEpisode",
         {{"id", "TEXT", true, "", true},
          {"date", "DATETIME", true, ""},
          {"kind", "TEXT", true, ""},
          {"seconds", "DOUBLE", false, ""},
          {"chargePercent", "INTEGER", false, ""},
          {"onBattery", "BOOLEAN", false, ""},
          {"reason", "TEXT", true, ""},
          {"requester", "TEXT", false, ""}}},
        {"quitReceiptSample",
         {{"id", "TEXT", true, "", true},
          {"exitAt", "DATETIME", true, ""},
          {"appName", "TEXT", true, ""},
          {"bundleID", "TEXT", false, ""},
          {"trigger", "TEXT", true, ""},
          {"sessionStartedAt", "DATETIME", false, ""},
          {"promisedMinutes", "DOUBLE", false, ""},
          {"promisedWatts", "DOUBLE", false, ""},
          {"promiseAt", "DATETIME", false, ""},
          {"promiseWasShown", "BOOLEAN", true, "0"},
          {"preWatts", "DOUBLE", true, ""},
          {"postWatts", "DOUBLE", false, ""},
          {"remainingWh", "DOUBLE", false, ""},
          {"disturbed", "BOOLEAN", true, "0"},
          {"overlapped", "BOOLEAN", true, "0"},
          {"outcome", "TEXT", true, ""},
          {"promisedMinutesLow", "DOUBLE", false, ""},
          {"promisedMinutesHigh", "DOUBLE", false, ""},
          {"promisedWattsLow", "DOUBLE", false, ""},
          {"promisedWattsHigh", "DOUBLE", false, ""},
          {"promiseSampleCount", "INTEGER", true, "0"},
          {"promiseFirstAt", "DATETIME", false, ""},
          {"preManagedWatts", "DOUBLE", false, ""},
          {"postManagedWatts", "DOUBLE", false, ""},
          {"preWindowCount", "INTEGER", true, "0"},
          {"postWindowCount", "INTEGER", true, "0"},
          {"managedFilledAt", "DATETIME", false, ""}}},
        {"podPairSample",
         {{"id", "TEXT", true, "", true},
          {"measuredAt", "DATETIME", true, ""},
          {"deviceID", "TEXT", true, ""},
          {"model", "INTEGER", true, ""},
          {"podA", "INTEGER", false, ""},
          {"podB", "INTEGER", false, ""},
          {"caseLevel", "INTEGER", false, ""},
          {"podACharging", "BOOLEAN", true, ""},
          {"podBCharging", "BOOLEAN", true, ""},
          {"caseCharging", "BOOLEAN", true, ""}}},
        {"sleepBoundarySample",
         {{"id", "TEXT", true, "", true},
          {"measuredAt", "DATETIME", true, ""},
          {"kind", "TEXT", true, ""},
          {"sinceWakeSeconds", "DOUBLE", false, ""},
          {"remainingWh", "DOUBLE", true, ""},
          {"remainingMAh", "DOUBLE", true, ""},
          {"fullMAh", "DOUBLE", true, ""},
          {"chargePercent", "DOUBLE", true, ""},
          {"onBattery", "BOOLEAN", true, ""}}},
    };
    return t;
}

// The migrator's list order, not numeric order: v20 is absent and v29 down to v26 come last in
// reverse. That makes 19 + 5 + 4 = 28 entries, the count the other tests expect, and
// appliedIdentifiers must return exactly this sequence.
const std::vector<std::string> kIdentifiers = {
    "v1", "v2_attributionDiagnostics", "v3_floorDiagnostics", "v4_measurementIntegrity", "v5_measuredManagedPool",
    "v6_sessionSummaries", "v7_sessionAppsAndHealthHistory", "v8_cpuUnattributedSplit", "v9_chargePercentInWindow",
    "v10_collapseOverlappingSessions", "v11_sessionStamp", "v12_sessionProfile", "v13_blockEnergy",
    "v14_coalitionAttribution", "v15_graphicsSplit", "v16_repairSessionCoverage", "v17_tteSamples",
    "v18_sessionStartReason", "v19_chargeSummaries", "v21_sleepEpisodes", "v22_quitReceiptSamples",
    "v23_sessionBaselineParts", "v24_systemHealthPercent", "v25_quitReceiptPromiseRange", "v29_podPairSamples",
    "v28_sessionOSVersion", "v27_sleepBoundarySamples", "v26_quitReceiptManagedDrop"};

// Reads columns ordered by cid, which is their physical order. A NULL default becomes "", so a
// column without a default compares equal to an expected "".
std::vector<Col> tableInfo(DatabaseQueue& q, const std::string& table) {
    return q.read([&](Connection& db) {
        std::vector<Col> cols;
        // notnull is quoted because NOTNULL is an SQLite keyword.
        auto st = db.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
        st.bindAll({table});
        while (st.step())
            cols.push_back({st.text(0), st.text(1), st.integer(2) == 1, st.isNull(3) ? "" : st.text(3),
                            st.integer(4) == 1});
        return cols;
    });
}

// Maps each index name to "table(col,col)", with the columns joined by commas without spaces and "
// unique" added for unique indexes. For example, idx_energyWindow_completed_ts maps to
// "energyWindow(isCompleted,timestamp)".
std::map<std::string, std::string> indexes(DatabaseQueue& q) {
    return q.read([](Connection& db) {
        std::map<std::string, std::string> out; // name -> "table(col, col) unique?"
        // Requiring m.sql to be non-null drops the indexes SQLite creates itself for primary keys
        // and UNIQUE constraints, so only indexes the schema declares are compared. "unique" is
        // quoted as a keyword.
        auto st = db.prepare("SELECT m.name, m.tbl_name, il.\"unique\" FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) il "
                             "ON il.name = m.name WHERE m.type = 'index' AND m.sql IS NOT NULL");
        while (st.step()) {
            const std::string name = st.text(0);
            std::string cols;
            auto ic = db.prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
            ic.bindAll({name});
            while (ic.step()) cols += (cols.empty() ? "" : ",") + ic.text(0);
            out[name] = st.text(1) + "(" + cols + ")" + (st.integer(2) ? " unique" : "");
        }
        return out;
    });
}

std::string pragmaText(DatabaseQueue& q, const std::string& pragma) {
    return q.read([&](Connection& db) {
        auto v = db.prepare("PRAGMA " + pragma).scalar();
        if (!v) return std::string();
        if (v->text()) return *v->text();
        if (v->integer()) return std::to_string(*v->integer());
        return std::string();
    });
}

// Every call shares one static ManualClock that these tests never move, so each store opened here
// sees the same time.
std::shared_ptr<AppDatabase> openAt(const std::filesystem::path& file, Preferences& prefs) {
    static ManualClock clock;
    return AppDatabase::makeShared(file, prefs, clock, {});
}

void expectCurrentLayout(DatabaseQueue& q) {
    EXPECT_EQ(Migrator::appliedIdentifiers(q), kIdentifiers);
    for (const auto& [table, cols] : expectedTables()) EXPECT_EQ(tableInfo(q, table), cols) << table;
    const std::map<std::string, std::string> expectedIndexes = {
        {"idx_energyWindow_completed_ts", "energyWindow(isCompleted,timestamp)"},
        {"sessionSummary_startedAt", "sessionSummary(startedAt)"},
        {"tteSample_on_measuredAt", "tteSample(measuredAt)"},
        {"chargeSummary_on_startedAt", "chargeSummary(startedAt)"},
        {"sleepEpisode_on_date", "sleepEpisode(date)"},
        {"quitReceiptSample_on_exitAt", "quitReceiptSample(exitAt)"},
        {"podPairSample_on_measuredAt", "podPairSample(measuredAt)"},
        {"sleepBoundarySample_on_measuredAt", "sleepBoundarySample(measuredAt)"},
    };
    EXPECT_EQ(indexes(q), expectedIndexes);
}

} // namespace

TEST(Schema, NewFileHasTheWholeLayoutWalAndIncrementalVacuumOnce) {
    ScratchDir dir;
    MemoryPreferences prefs;
    const auto file = dir.file("Vantorel/vantorel.sqlite");
    {
        auto db = openAt(file, prefs);
        ASSERT_FALSE(db->isInMemory());
        expectCurrentLayout(db->queue());
        // auto_vacuum 2 is incremental mode. SQLite applies that mode to a file that already has
        // tables only through a VACUUM, which explains the count of 1 on the new file and 0 on
        // reopening.
        EXPECT_EQ(pragmaText(db->queue(), "auto_vacuum"), "2");
        EXPECT_EQ(pragmaText(db->queue(), "journal_mode"), "wal");
        EXPECT_EQ(pragmaText(db->queue(), "synchronous"), "1"); // NORMAL
        EXPECT_EQ(db->vacuumCount(), 1);
        // The checkpoint after VACUUM left no log behind.
        EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);
    }
    // Reopening a current file runs no VACUUM, applies nothing new, still records 28 migrations
    // and stores no recovery time.
    auto again = openAt(file, prefs);
    EXPECT_EQ(again->vacuumCount(), 0);
    EXPECT_EQ(pragmaText(again->queue(), "auto_vacuum"), "2");
    EXPECT_EQ(Migrator::appliedIdentifiers(again->queue()).size(), 28u);
    EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
}

// A file left by every earlier version of the list reaches the same layout.
TEST(Schema, EveryOlderLayoutMigratesToTheCurrentOne) {
    // `stop` runs from 0 to 26, so each pass leaves a file with stop + 1 migrations applied; for
    // example, stop 0 leaves only v1. The full list is covered by the previous test.
    for (std::size_t stop = 0; stop + 1 < kIdentifiers.size(); ++stop) {
        SCOPED_TRACE(kIdentifiers[stop]);
        ScratchDir dir;
        const auto file = dir.file("vantorel.sqlite");
        {
            DatabaseQueue q(Connection::open(file, 1000));
            // Applies the list up to and including kIdentifiers[stop], which the size check on the
            // next line confirms.
            StoreSchema::migrator().migrate(q, kIdentifiers[stop]);
            EXPECT_EQ(Migrator::appliedIdentifiers(q).size(), stop + 1);
        }
        MemoryPreferences prefs;
        auto db = openAt(file, prefs);
        ASSERT_FALSE(db->isInMemory());
        EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
        expectCurrentLayout(db->queue());
    }
}

TEST(Schema, MissingMigrationsRunInListOrder) {
    ScratchDir dir;
    const auto file = dir.file("vantorel.sqlite");
    {
        DatabaseQueue q(Connection::open(file, 1000));
        // Stopping at v25 leaves four migrations to run. The open must apply them in list order,
        // v29, v28, v27 then v26, which the tail of the applied records shows.
        StoreSchema::migrator().migrate(q, "v25_quitReceiptPromiseRange");
    }
    MemoryPreferences prefs;
    auto db = openAt(file, prefs);
    const auto applied = Migrator::appliedIdentifiers(db->queue());
    // The last four applied records, in the order they were recorded.
    const std::vector<std::string> tail(applied.end() - 4, applied.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"v29_podPairSamples", "v28_sessionOSVersion", "v27_sleepBoundarySamples",
                                              "v26_quitReceiptManagedDrop"}));
}
