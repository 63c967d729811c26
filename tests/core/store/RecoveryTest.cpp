#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "core/store/AppDatabase.h"
#include "core/support/Preferences.h"
#include "StoreTestSupport.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {
const Instant kNow = Instant::fromMillis(1'740'817'890'750); // 2025-03-01T08:31:30.750Z

std::int64_t tableCount(AppDatabase& db) {
    return db.queue().read([](Connection& c) {
        return *c.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").scalar()->integer();
    });
}

// Writes and reads back through the store, whatever it runs on.
bool storeWorks(AppDatabase& db) {
    db.queue().write([](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO podPairSample (id, measuredAt, deviceID, model, podACharging, podBCharging, "
                       "caseCharging) VALUES (?, ?, ?, ?, 0, 0, 0)")
            .bindAll({"p", kNow, "d", 1})
            .run();
    });
    return db.queue().read([](Connection& c) {
        return *c.prepare("SELECT COUNT(*) FROM podPairSample").scalar()->integer() == 1;
    });
}
} // namespace

TEST(Recovery, GarbageFileIsSetAsideWithItsCompanionsAndAFreshStoreOpens) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    writeFile(file, std::string(4096, 'g'));
    writeFile(file.string() + "-wal", "wal bytes");
    writeFile(file.string() + "-shm", "shm bytes");

    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    ASSERT_FALSE(db->isInMemory());
    EXPECT_EQ(prefs.getInstant(AppDatabase::recoveredAtKey), kNow);
    EXPECT_TRUE(readFile(dir.file("vantorel.sqlite.corrupt-1740817890")) == std::string(4096, 'g'));
    EXPECT_EQ(readFile(dir.file("vantorel.sqlite-wal.corrupt-1740817890")), "wal bytes");
    EXPECT_EQ(readFile(dir.file("vantorel.sqlite-shm.corrupt-1740817890")), "shm bytes");
    EXPECT_EQ(tableCount(*db), 10); // nine tables and the bookkeeping
    EXPECT_TRUE(storeWorks(*db));
}

TEST(Recovery, AnEarlierSetAsideFileIsNeverOverwrittenNorTheHistoryDeleted) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    writeFile(file, "second bad file, not a database at all........................................");
    writeFile(dir.file("vantorel.sqlite.corrupt-1740817890"), "first set aside");

    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    ASSERT_FALSE(db->isInMemory());
    EXPECT_EQ(readFile(dir.file("vantorel.sqlite.corrupt-1740817890")), "first set aside");
    EXPECT_EQ(readFile(dir.file("vantorel.sqlite.corrupt-1740817890-1")),
              "second bad file, not a database at all........................................");
    EXPECT_FALSE(fs::exists(dir.file("vantorel.sqlite-wal.corrupt-1740817890"))); // no companions: only the file moved
}

TEST(Recovery, UnreachableFolderRunsInMemory) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    // The data folder's place is taken by a plain file: nothing can be created there.
    writeFile(dir.file("Vantorel"), "a file, not a folder");
    auto db = AppDatabase::makeShared(dir.file("Vantorel/vantorel.sqlite"), prefs, clock, {});
    EXPECT_TRUE(db->isInMemory());
    EXPECT_EQ(prefs.getInstant(AppDatabase::recoveredAtKey), kNow);
    EXPECT_TRUE(storeWorks(*db));
    EXPECT_EQ(readFile(dir.file("Vantorel")), "a file, not a folder");
}

// Busy, locked, read-only or full: the history may be fine, so it stays untouched.
TEST(Recovery, EnvironmentFailuresFallBackToMemoryWithoutTouchingTheFile) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> afterSetUp;
    };
    const Case cases[] = {
        {"read-only", [](Connection& c) { c.execute("PRAGMA query_only = 1"); }},
        {"full", [](Connection& c) {
             const auto pages = *c.prepare("PRAGMA page_count").scalar()->integer();
             c.prepare("PRAGMA max_page_count = " + std::to_string(pages)).run(); // a number, not a value
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ManualClock clock(kNow);
        MemoryPreferences prefs;
        const auto file = dir.file("vantorel.sqlite");
        { auto first = AppDatabase::makeShared(file, prefs, clock, {}); } // a good store, fully built
        // A file that still needs a migration, so opening has to write.
        {
            auto conn = Connection::open(file, 1000);
            conn.execute("DELETE FROM schemaMigration WHERE identifier = 'v27_sleepBoundarySamples'");
            conn.execute("DROP TABLE sleepBoundarySample");
            conn.execute("PRAGMA incremental_vacuum");
            conn.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        const std::string before = readFile(file);
        AppDatabase::OpenOptions options;
        options.afterSetUp = c.afterSetUp;
        auto db = AppDatabase::makeShared(file, prefs, clock, options);
        EXPECT_TRUE(db->isInMemory());
        EXPECT_TRUE(readFile(file) == before);
        EXPECT_TRUE(fs::exists(file));
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
        EXPECT_TRUE(storeWorks(*db));
    }
}

TEST(Recovery, BusyFileFallsBackToMemoryWithoutTouchingIt) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    { auto first = AppDatabase::makeShared(file, prefs, clock, {}); }
    {
        auto holder = Connection::open(file, 0);
        holder.execute("PRAGMA locking_mode = EXCLUSIVE");
        holder.execute("BEGIN EXCLUSIVE");
        AppDatabase::OpenOptions options;
        options.busyTimeoutMs = 50;
        auto db = AppDatabase::makeShared(file, prefs, clock, options);
        EXPECT_TRUE(db->isInMemory());
        EXPECT_TRUE(storeWorks(*db));
        EXPECT_EQ(prefs.getInstant(AppDatabase::recoveredAtKey), kNow);
        holder.execute("COMMIT");
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
    auto conn = Connection::open(file, 1000);
    EXPECT_EQ(*conn.prepare("SELECT COUNT(*) FROM schemaMigration").scalar()->integer(), 28);
}

TEST(Recovery, AMigrationThatFailsOnItsOwnSetsTheFileAside) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    {
        auto conn = Connection::open(file, 1000);
        conn.execute("CREATE TABLE energyWindow (unexpected TEXT)"); // v1 cannot create it
    }
    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    ASSERT_FALSE(db->isInMemory());
    EXPECT_TRUE(fs::exists(dir.file("vantorel.sqlite.corrupt-1740817890")));
    EXPECT_EQ(tableCount(*db), 10);
}

TEST(Recovery, StorageBytesAddsTheThreeFiles) {
    ScratchDir dir;
    const auto file = dir.file("vantorel.sqlite");
    EXPECT_EQ(AppDatabase::storageBytes(file), 0);
    writeFile(file, std::string(100, 'a'));
    writeFile(file.string() + "-wal", std::string(20, 'b'));
    EXPECT_EQ(AppDatabase::storageBytes(file), 120);
    writeFile(file.string() + "-shm", std::string(3, 'c'));
    EXPECT_EQ(AppDatabase::storageBytes(file), 123);
}
