/*
 * Builds the store's layout as a Migrator of named steps, each a function issuing DDL on a
 * Connection. Most steps create a table or append columns, and two hand off to the StoreSchema
 * repairs of old session rows. The SQL is assembled from Column records by columnSql, createTable,
 * addColumns and createIndexOn, which quote table, column and index names but paste types and
 * defaults as written. The Migrator is built on the first call to migrator() and shared after
 * that.
 */
#include "core/store/StoreSchema.h"

#include <string>
#include <vector>

namespace vantorel {
namespace {

// Type and defaultValue go into the SQL verbatim, so a text default needs its own single quotes,
// as in "'[]'".
struct Column {
    const char* name;
    const char* type;
    bool notNull;
    const char* defaultValue; // SQL literal or nullptr
};

// Example: {"isCompleted", "BOOLEAN", true, "0"} becomes "isCompleted" BOOLEAN NOT NULL DEFAULT 0.
std::string columnSql(const Column& c) {
    std::string s = std::string("\"") + c.name + "\" " + c.type;
    if (c.notNull) s += " NOT NULL";
    if (c.defaultValue) s += std::string(" DEFAULT ") + c.defaultValue;
    return s;
}

// `id` is the text primary key of every table; energyWindow's lacks NOT NULL.
void createTable(Connection& db, const char* table, bool idNotNull, const std::vector<Column>& columns) {
    // Example: table "tteSample" with idNotNull gives CREATE TABLE "tteSample" ("id" TEXT NOT NULL
    // PRIMARY KEY, …), with the listed columns following in order.
    std::string sql = std::string("CREATE TABLE \"") + table + "\" (\"id\" TEXT" + (idNotNull ? " NOT NULL" : "") +
                      " PRIMARY KEY";
    for (const auto& c : columns) sql += ", " + columnSql(c);
    sql += ")";
    db.execute(sql);
}

void addColumns(Connection& db, const char* table, const std::vector<Column>& columns) {
    // Issues one ALTER TABLE per column. SQLite refuses to add a NOT NULL column without a
    // non-NULL default, and every NOT NULL column passed here carries one; rows already present
    // read that default.
    for (const auto& c : columns) db.execute(std::string("ALTER TABLE \"") + table + "\" ADD COLUMN " + columnSql(c));
}

void createIndexOn(Connection& db, const char* table, const char* column) {
    // The index is named <table>_on_<column>, for example "chargeSummary_on_startedAt"; with no IF
    // NOT EXISTS, it throws if that name already exists.
    db.execute(std::string("CREATE INDEX \"") + table + "_on_" + column + "\" ON \"" + table + "\"(\"" + column +
               "\")");
}

// Each step name is unique, and the bodies use no IF NOT EXISTS, so running a step a second time
// on the same file fails at its first CREATE or ADD COLUMN.
Migrator build() {
    Migrator m;
    m.registerMigration("v1", [](Connection& db) {
        // Creates the starting layout: one table plus an index on (isCompleted, timestamp) that
        // can serve queries filtering on completion and ranging over time.
        createTable(db, "energyWindow", false,
                    {{"timestamp", "DATETIME", true, nullptr},
                     {"totalEnergyWh", "DOUBLE", true, nullptr},
                     {"avgWatts", "DOUBLE", true, nullptr},
                     {"durationSeconds", "DOUBLE", true, nullptr},
                     {"firstRemainingWh", "DOUBLE", true, nullptr},
                     {"lastRemainingWh", "DOUBLE", true, nullptr},
                     {"processEnergyList", "TEXT", true, nullptr},
                     {"isCompleted", "BOOLEAN", true, "0"}});
        db.execute("CREATE INDEX \"idx_energyWindow_completed_ts\" ON \"energyWindow\"(\"isCompleted\", \"timestamp\")");
    });
    m.registerMigration("v2_attributionDiagnostics", [](Connection& db) {
        // Three NOT NULL columns defaulting to 0, so windows written before this step read 0 in
        // each.
        addColumns(db, "energyWindow",
                   {{"managedEnergyWh", "DOUBLE", true, "0"},
                    {"baselineWatts", "DOUBLE", true, "0"},
                    {"collectorPID", "INTEGER", true, "0"}});
    });
    m.registerMigration("v3_floorDiagnostics", [](Connection& db) {
        // baselineConfidence and displayOnFraction default to 1 and the other five to 0; existing
        // rows take these values.
        addColumns(db, "energyWindow",
                   {{"processEnergyNJTotal", "INTEGER", true, "0"},
                    {"activityTickCount", "INTEGER", true, "0"},
                    {"baselineSource", "INTEGER", true, "0"},
                    {"baselineConfidence", "INTEGER", true, "1"},
                    {"backlightMicroAmps", "DOUBLE", true, "0"},
                    {"displayOnFraction", "DOUBLE", true, "1"},
                    {"externalDisplayCount", "INTEGER", true, "0"}});
    });
    m.registerMigration("v4_measurementIntegrity", [](Connection& db) {
        // isMeasurementValid defaults to 1, so windows stored before this step count as valid; the
        // counters and readings default to 0.
        addColumns(db, "energyWindow",
                   {{"baselineWattsMean", "DOUBLE", true, "0"},
                    {"priorTickCount", "INTEGER", true, "0"},
                    {"anchorTickCount", "INTEGER", true, "0"},
                    {"railTickCount", "INTEGER", true, "0"},
                    {"clampTickCount", "INTEGER", true, "0"},
                    {"lastRawRemainingWh", "DOUBLE", true, "0"},
                    {"isMeasurementValid", "BOOLEAN", true, "1"}});
    });
    m.registerMigration("v5_measuredManagedPool", [](Connection& db) {
        addColumns(db, "energyWindow",
                   {{"cpuManagedEnergyWh", "DOUBLE", true, "0"},
                    {"unattributedManagedEnergyWh", "DOUBLE", true, "0"},
                    {"managedMeasured", "BOOLEAN", true, "0"}});
    });
    m.registerMigration("v6_sessionSummaries", [](Connection& db) {
        // Unlike energyWindow, this table and every later one declares id NOT NULL. topAppName is
        // the only nullable column, and topAppPaths holds bytes with no default.
        createTable(db, "sessionSummary", true,
                    {{"startedAt", "DATETIME", true, nullptr},
                     {"endedAt", "DATETIME", true, nullptr},
                     {"energyWh", "DOUBLE", true, nullptr},
                     {"startChargePercent", "DOUBLE", true, nullptr},
                     {"endChargePercent", "DOUBLE", true, nullptr},
                     {"topAppName", "TEXT", false, nullptr},
                     {"topAppPaths", "BLOB", true, nullptr}});
        // Named by hand rather than with createIndexOn's <table>_on_<column> pattern.
        db.execute("CREATE INDEX \"sessionSummary_startedAt\" ON \"sessionSummary\"(\"startedAt\")");
    });
    m.registerMigration("v7_sessionAppsAndHealthHistory", [](Connection& db) {
        // Sessions stored earlier read the two-character text [] for topApps.
        addColumns(db, "sessionSummary", {{"topApps", "TEXT", true, "'[]'"}});
        createTable(db, "batteryHealthSample", true,
                    {{"measuredAt", "DATETIME", true, nullptr},
                     {"healthPercent", "DOUBLE", true, nullptr},
                     {"cycleCount", "INTEGER", false, nullptr}});
    });
    m.registerMigration("v8_cpuUnattributedSplit", [](Connection& db) {
        addColumns(db, "energyWindow", {{"cpuUnattributedManagedEnergyWh", "DOUBLE", true, "0"}});
    });
    m.registerMigration("v9_chargePercentInWindow", [](Connection& db) {
        addColumns(db, "energyWindow",
                   {{"firstChargePercent", "DOUBLE", true, "0"}, {"lastChargePercent", "DOUBLE", true, "0"}});
    });
    // A repair of session rows, not a layout change, registered by function pointer instead of a
    // lambda.
    m.registerMigration("v10_collapseOverlappingSessions", &StoreSchema::collapseOverlappingSessions);
    m.registerMigration("v11_sessionStamp", [](Connection& db) {
        // sessionStartedAt is nullable with no default, so windows written before this step hold
        // NULL there.
        addColumns(db, "energyWindow",
                   {{"sessionStartedAt", "DATETIME", false, nullptr},
                    {"uptimeSeconds", "DOUBLE", true, "0"},
                    {"lastRawRemainingMAh", "DOUBLE", true, "0"}});
    });
    m.registerMigration("v12_sessionProfile", [](Connection& db) {
        addColumns(db, "sessionSummary",
                   {{"powerProfile", "TEXT", true, "'[]'"},
                    {"baselineShare", "DOUBLE", true, "0"},
                    {"measuredSeconds", "DOUBLE", true, "0"}});
    });
    m.registerMigration("v13_blockEnergy", [](Connection& db) {
        // A text column defaulting to '{}', so older windows read the text {}.
        addColumns(db, "energyWindow", {{"blockEnergyWh", "TEXT", true, "'{}'"}});
    });
    m.registerMigration("v14_coalitionAttribution", [](Connection& db) {
        addColumns(db, "energyWindow",
                   {{"coalitionRemainderNJ", "INTEGER", true, "0"}, {"coalitionMeasured", "BOOLEAN", true, "0"}});
    });
    m.registerMigration("v15_graphicsSplit", [](Connection& db) {
        addColumns(db, "energyWindow",
                   {{"gpuManagedEnergyWh", "DOUBLE", true, "0"}, {"aneManagedEnergyWh", "DOUBLE", true, "0"}});
    });
    m.registerMigration("v16_repairSessionCoverage", &StoreSchema::repairSessionCoverage);
    m.registerMigration("v17_tteSamples", [](Connection& db) {
        // Only sessionStartedAt and systemMinutes may be NULL; isMeasurementValid is NOT NULL with
        // no default, so every insert must supply it.
        createTable(db, "tteSample", true,
                    {{"measuredAt", "DATETIME", true, nullptr},
                     {"sessionStartedAt", "DATETIME", false, nullptr},
                     {"systemMinutes", "DOUBLE", false, nullptr},
                     {"remainingWh", "DOUBLE", true, nullptr},
                     {"remainingMAh", "DOUBLE", true, nullptr},
                     {"fullMAh", "DOUBLE", true, nullptr},
                     {"measuredWatts", "DOUBLE", true, nullptr},
                     {"chargePercent", "DOUBLE", true, nullptr},
                     {"measuredSeconds", "DOUBLE", true, nullptr},
                     {"isMeasurementValid", "BOOLEAN", true, nullptr}});
        createIndexOn(db, "tteSample", "measuredAt");
    });
    m.registerMigration("v18_sessionStartReason", [](Connection& db) {
        addColumns(db, "sessionSummary",
                   {{"startReason", "TEXT", false, nullptr}, {"sleepSecondsBefore", "DOUBLE", false, "0"}});
    });
    m.registerMigration("v19_chargeSummaries", [](Connection& db) {
        // adapterWatts is the only nullable column; maxDeliveredWatts defaults to 0.
        createTable(db, "chargeSummary", true,
                    {{"startedAt", "DATETIME", true, nullptr},
                     {"endedAt", "DATETIME", true, nullptr},
                     {"startChargePercent", "DOUBLE", true, nullptr},
                     {"endChargePercent", "DOUBLE", true, nullptr},
                     {"adapterWatts", "INTEGER", false, nullptr},
                     {"maxDeliveredWatts", "DOUBLE", true, "0"}});
        createIndexOn(db, "chargeSummary", "startedAt");
    });
    m.registerMigration("v21_sleepEpisodes", [](Connection& db) {
        // kind and reason are required text; seconds, chargePercent, onBattery and requester may
        // be NULL.
        createTable(db, "sleepEpisode", true,
                    {{"date", "DATETIME", true, nullptr},
                     {"kind", "TEXT", true, nullptr},
                     {"seconds", "DOUBLE", false, nullptr},
                     {"chargePercent", "INTEGER", false, nullptr},
                     {"onBattery", "BOOLEAN", false, nullptr},
                     {"reason", "TEXT", true, nullptr},
                     {"requester", "TEXT", false, nullptr}});
        createIndexOn(db, "sleepEpisode", "date");
    });
    m.registerMigration("v22_quitReceiptSamples", [](Connection& db) {
        // The column "trigger" works because columnSql double-quotes every name, and TRIGGER is an
        // SQL keyword.
        createTable(db, "quitReceiptSample", true,
                    {{"exitAt", "DATETIME", true, nullptr},
                     {"appName", "TEXT", true, nullptr},
                     {"bundleID", "TEXT", false, nullptr},
                     {"trigger", "TEXT", true, nullptr},
                     {"sessionStartedAt", "DATETIME", false, nullptr},
                     {"promisedMinutes", "DOUBLE", false, nullptr},
                     {"promisedWatts", "DOUBLE", false, nullptr},
                     {"promiseAt", "DATETIME", false, nullptr},
                     {"promiseWasShown", "BOOLEAN", true, "0"},
                     {"preWatts", "DOUBLE", true, nullptr},
                     {"postWatts", "DOUBLE", false, nullptr},
                     {"remainingWh", "DOUBLE", false, nullptr},
                     {"disturbed", "BOOLEAN", true, "0"},
                     {"overlapped", "BOOLEAN", true, "0"},
                     {"outcome", "TEXT", true, nullptr}});
        createIndexOn(db, "quitReceiptSample", "exitAt");
    });
    m.registerMigration("v23_sessionBaselineParts", [](Connection& db) {
        addColumns(db, "sessionSummary", {{"baselineParts", "TEXT", true, "'[]'"}});
    });
    m.registerMigration("v24_systemHealthPercent", [](Connection& db) {
        // Nullable with no default, so samples stored earlier read NULL.
        addColumns(db, "batteryHealthSample", {{"systemHealthPercent", "DOUBLE", false, nullptr}});
    });
    m.registerMigration("v25_quitReceiptPromiseRange", [](Connection& db) {
        addColumns(db, "quitReceiptSample",
                   {{"promisedMinutesLow", "DOUBLE", false, nullptr},
                    {"promisedMinutesHigh", "DOUBLE", false, nullptr},
                    {"promisedWattsLow", "DOUBLE", false, nullptr},
                    {"promisedWattsHigh", "DOUBLE", false, nullptr},
                    {"promiseSampleCount", "INTEGER", true, "0"},
                    {"promiseFirstAt", "DATETIME", false, nullptr}});
    });
    // The last four were registered newest first; the order stays as shipped.
    m.registerMigration("v29_podPairSamples", [](Connection& db) {
        // deviceID, model and the three BOOLEAN columns are NOT NULL with no default, so each
        // insert must give all of them.
        createTable(db, "podPairSample", true,
                    {{"measuredAt", "DATETIME", true, nullptr},
                     {"deviceID", "TEXT", true, nullptr},
                     {"model", "INTEGER", true, nullptr},
                     {"podA", "INTEGER", false, nullptr},
                     {"podB", "INTEGER", false, nullptr},
                     {"caseLevel", "INTEGER", false, nullptr},
                     {"podACharging", "BOOLEAN", true, nullptr},
                     {"podBCharging", "BOOLEAN", true, nullptr},
                     {"caseCharging", "BOOLEAN", true, nullptr}});
        createIndexOn(db, "podPairSample", "measuredAt");
    });
    m.registerMigration("v28_sessionOSVersion", [](Connection& db) {
        addColumns(db, "sessionSummary", {{"osVersion", "TEXT", false, nullptr}});
    });
    m.registerMigration("v27_sleepBoundarySamples", [](Connection& db) {
        // onBattery is NOT NULL here, unlike the nullable column of the same name in sleepEpisode.
        createTable(db, "sleepBoundarySample", true,
                    {{"measuredAt", "DATETIME", true, nullptr},
                     {"kind", "TEXT", true, nullptr},
                     {"sinceWakeSeconds", "DOUBLE", false, nullptr},
                     {"remainingWh", "DOUBLE", true, nullptr},
                     {"remainingMAh", "DOUBLE", true, nullptr},
                     {"fullMAh", "DOUBLE", true, nullptr},
                     {"chargePercent", "DOUBLE", true, nullptr},
                     {"onBattery", "BOOLEAN", true, nullptr}});
        createIndexOn(db, "sleepBoundarySample", "measuredAt");
    });
    m.registerMigration("v26_quitReceiptManagedDrop", [](Connection& db) {
        // The two window counts default to 0; the watts columns and managedFilledAt start as NULL
        // for existing receipts.
        addColumns(db, "quitReceiptSample",
                   {{"preManagedWatts", "DOUBLE", false, nullptr},
                    {"postManagedWatts", "DOUBLE", false, nullptr},
                    {"preWindowCount", "INTEGER", true, "0"},
                    {"postWindowCount", "INTEGER", true, "0"},
                    {"managedFilledAt", "DATETIME", false, nullptr}});
    });
    return m;
}

} // namespace

const Migrator& StoreSchema::migrator() {
    // A function-local static, so C++ builds it once and safely across threads on the first call;
    // every caller gets the same const reference.
    static const Migrator m = build();
    return m;
}

} // namespace vantorel
