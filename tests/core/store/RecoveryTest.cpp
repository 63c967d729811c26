/*
 * Checks what AppDatabase::makeShared does when the file at its path cannot be used as it stands.
 * A store that is unreadable, or whose own migration fails, is renamed aside with a
 * ".corrupt-<seconds>" suffix along with any -wal and -shm files. A fresh store is then built in
 * its place, and the open instant is stored in preferences under recoveredAtKey. Environment
 * failures leave the file byte for byte as it was, and the store runs in memory and reports why
 * through unavailable(): an unreachable folder, a read-only or full store, or a lock held by
 * another connection. Each test builds its own ScratchDir, ManualClock and MemoryPreferences, so
 * no state passes between tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>


#include "core/store/AppDatabase.h"
#include "core/support/Log.h"
#include "core/support/Preferences.h"
#include "StoreTestSupport.h"
#include "support/LogCapture.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {
// Set-aside names use this instant in whole seconds: 1'740'817'890'750 ms becomes the suffix
// 1740817890, with the 750 ms dropped.
const Instant kNow = Instant::fromMillis(1'740'817'890'750); // 2025-03-01T08:31:30.750Z

// Counts every table in sqlite_master through the queue's read path, so a rebuilt store can be
// compared against a known total.
std::int64_t tableCount(AppDatabase& db) {
    return db.queue().read([](Connection& c) {
        return *c.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").scalar()->integer();
    });
}

// Writes and reads back through the store, whatever it runs on.
bool storeWorks(AppDatabase& db) {
    // The row fills only the NOT NULL columns of podPairSample that lack a default: id "p",
    // measuredAt kNow, deviceID "d", model 1 and the three charging flags as 0. The nullable pod
    // and case levels stay out.
    db.queue().write([](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO podPairSample (id, measuredAt, deviceID, model, podACharging, podBCharging, "
                       "caseCharging) VALUES (?, ?, ?, ?, 0, 0, 0)")
            .bindAll({"p", kNow, "d", 1})
            .run();
    });
    // True only when exactly one row is present, so each store can pass this check once; a second
    // call on the same store would count two rows.
    return db.queue().read([](Connection& c) {
        return *c.prepare("SELECT COUNT(*) FROM podPairSample").scalar()->integer() == 1;
    });
}
} // namespace

// 4096 bytes of 'g' carry no SQLite header, so the open sees a damaged file. Each of the three
// files is renamed after its own name with the same seconds suffix, and the table count shows a
// schema built from nothing.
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

// The name ending in corrupt-1740817890 is already taken, so the new set-aside gets "-1" after it
// and the earlier file keeps its bytes. Only the store file existed here, so no companion names
// appear.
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
    // The parent of this path is a regular file, so the folder cannot be created. This counts as
    // unreachable: nothing is renamed, no recovery time is stored, and writes still succeed in
    // memory.
    auto db = AppDatabase::makeShared(dir.file("Vantorel/vantorel.sqlite"), prefs, clock, {});
    EXPECT_TRUE(db->isInMemory());
    EXPECT_EQ(db->unavailable(), StoreUnavailable::unreachable);
    EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey)) << "nothing was set aside";
    EXPECT_TRUE(storeWorks(*db));
    // The file standing in the folder's place is neither removed nor replaced.
    EXPECT_EQ(readFile(dir.file("Vantorel")), "a file, not a folder");
}

// Busy, locked, read-only or full: the history may be fine, so it stays untouched.
TEST(Recovery, EnvironmentFailuresFallBackToMemoryWithoutTouchingTheFile) {
    // Each case installs an afterSetUp hook that makes the next write fail in one particular way,
    // paired with the StoreUnavailable reason that this failure must produce.
    struct Case {
        const char* name;
        std::function<void(Connection&)> afterSetUp;
        StoreUnavailable why;
    };
    const Case cases[] = {
        {"read-only", [](Connection& c) { c.execute("PRAGMA query_only = 1"); }, StoreUnavailable::readOnly},
        {"full", [](Connection& c) {
             // Capping max_page_count at the current page count means any write that needs one
             // more page fails as a full store.
             const auto pages = *c.prepare("PRAGMA page_count").scalar()->integer();
             c.prepare("PRAGMA max_page_count = " + std::to_string(pages)).run(); // a number, not a value
         }, StoreUnavailable::diskFull},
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
            // Removes the record and the table of the v27 migration, so the next open must run v27
            // again and therefore write, which is where the hook's failure is met.
            auto conn = Connection::open(file, 1000);
            conn.execute("DELETE FROM schemaMigration WHERE identifier = 'v27_sleepBoundarySamples'");
            conn.execute("DROP TABLE sleepBoundarySample");
            // Returns the dropped table's pages to the file system, leaving no free pages to
            // reuse; recreating the table must then grow the file, which the full case forbids.
            conn.execute("PRAGMA incremental_vacuum");
            // The truncating checkpoint moves everything from -wal into the main file, so `before`
            // holds the whole store and any later change to it would show in the comparison.
            conn.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        const std::string before = readFile(file);
        AppDatabase::OpenOptions options;
        options.afterSetUp = c.afterSetUp;
        auto db = AppDatabase::makeShared(file, prefs, clock, options);
        EXPECT_TRUE(db->isInMemory());
        EXPECT_EQ(db->unavailable(), c.why);
        EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
        // Byte-for-byte equality shows that the failed open left no partial migration and did not
        // rebuild the file.
        EXPECT_TRUE(readFile(file) == before);
        EXPECT_TRUE(fs::exists(file));
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
        EXPECT_TRUE(storeWorks(*db));
    }
}

// A store this user may read but not write (its permissions, a read-only
// mount): measuring goes on in memory and the log says why; the file stays.
TEST(Recovery, AReadOnlyFileRunsInMemoryAndSaysWhy) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    { auto first = AppDatabase::makeShared(file, prefs, clock, {}); }
    // The folder is opened to every user so that an unprivileged child can reach the store and its
    // companions, while 0444 leaves the store itself readable but not writable.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string before = readFile(file);
    // The open runs in a forked child so that it can drop root privileges without changing the
    // test process; the child reports its result only through its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Permissions bind root only once it is someone else.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(8);
        vantorel::testing::LogCapture log("AppDatabase");
        auto db = AppDatabase::makeShared(file, prefs, clock, {});
        const std::string logged = log.text();
        // The checks run in order and the first one that fails picks the exit code, so 0 means all
        // five held; the codes match the failure message below.
        const int code = !db->isInMemory()                                 ? 1
                         : !storeWorks(*db)                                ? 2
                         : logged.find("read-only") == std::string::npos   ? 3
                         : db->unavailable() != StoreUnavailable::readOnly ? 4
                         : prefs.contains(AppDatabase::recoveredAtKey)     ? 5
                                                                           : 0;
        // _exit runs no destructors, so the store is released here before the child ends.
        db.reset();
        _exit(code);
    }
    int status = 0;
    // Reaps the child; WIFEXITED must hold first, because WEXITSTATUS has no meaning if the child
    // was killed by a signal.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: on disk, 2: writes fail, 3: no reason logged, 4: another reason, 5: the damaged-history notice armed";
    // The parent sees the same bytes as before, so the child's in-memory fallback never wrote to
    // the file.
    EXPECT_TRUE(readFile(file) == before);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
}

TEST(Recovery, BusyFileFallsBackToMemoryWithoutTouchingIt) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    { auto first = AppDatabase::makeShared(file, prefs, clock, {}); }
    {
        // A second connection with a zero busy timeout takes an exclusive lock and keeps it inside
        // an open transaction. After its 50 ms timeout, the store's own open meets a locked file
        // and falls back to memory as inUse.
        auto holder = Connection::open(file, 0);
        holder.execute("PRAGMA locking_mode = EXCLUSIVE");
        holder.execute("BEGIN EXCLUSIVE");
        AppDatabase::OpenOptions options;
        options.busyTimeoutMs = 50;
        auto db = AppDatabase::makeShared(file, prefs, clock, options);
        EXPECT_TRUE(db->isInMemory());
        EXPECT_TRUE(storeWorks(*db));
        EXPECT_EQ(db->unavailable(), StoreUnavailable::inUse);
        EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
        // Ends the holder's transaction before it closes at the end of the block, which frees the
        // file for the check below.
        holder.execute("COMMIT");
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
    // Once the lock is gone, the file still records all 28 migrations, so the busy open neither
    // set it aside nor rebuilt it.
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
        // The file opens and reads fine, so only the failure of v1 on this table can cause the
        // set-aside checked below; the store is then rebuilt with its full table count.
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
    // With none of the three files present, the total is 0 and no error is raised.
    EXPECT_EQ(AppDatabase::storageBytes(file), 0);
    writeFile(file, std::string(100, 'a'));
    writeFile(file.string() + "-wal", std::string(20, 'b'));
    // 100 + 20 = 120: a missing -shm counts as zero.
    EXPECT_EQ(AppDatabase::storageBytes(file), 120);
    writeFile(file.string() + "-shm", std::string(3, 'c'));
    // 100 + 20 + 3 = 123.
    EXPECT_EQ(AppDatabase::storageBytes(file), 123);
}

namespace {
// A store with a table of many rows whose root page is then overwritten, so
// the store opens fine and only reading that table meets the damage.
void buildStoreWithDamagedTable(const fs::path& file, const Clock& clock) {
    MemoryPreferences prefs;
    std::int64_t root = 0, pageSize = 0;
    {
        auto db = AppDatabase::makeShared(file, prefs, clock, {});
        // Writes outside a transaction through a store built by makeShared, so the filler table
        // sits alongside the full schema.
        db->queue().writeWithoutTransaction([&](Connection& c) {
            c.execute("CREATE TABLE filler (x BLOB)");
            // 2000 rows of 200 random bytes spread the table over many pages, so reading the table
            // must pass through its root page.
            c.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                      "INSERT INTO filler SELECT randomblob(200) FROM n");
            root = *c.prepare("SELECT rootpage FROM sqlite_master WHERE name = 'filler'").scalar()->integer();
            pageSize = *c.prepare("PRAGMA page_size").scalar()->integer();
            // The checkpoint moves the table into the main file, so the overwrite below changes
            // the copy that SQLite reads rather than an older one shadowed by -wal.
            c.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        });
    }
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1, so page `root` starts at (root - 1) * pageSize; for example, root
    // 5 with 4096-byte pages starts at offset 16384.
    f.seekp((root - 1) * pageSize);
    // Sixteen 0xff bytes replace the start of that page, which is where its page header sits.
    const std::string garbage(16, '\xff');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}
} // namespace

// Damage met after a good open: logged at error level, the file is marked,
// and the next start checks it and sets it aside.
TEST(Recovery, DamageMetAfterOpeningIsCheckedAndSetAsideAtTheNextStart) {
    ScratchDir dir;
    ManualClock clock(kNow);
    const auto file = dir.file("vantorel.sqlite");
    buildStoreWithDamagedTable(file, clock);
    MemoryPreferences prefs;
    {
        vantorel::testing::LogCapture log("AppDatabase");
        auto db = AppDatabase::makeShared(file, prefs, clock, {});
        ASSERT_FALSE(db->isInMemory());
        EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
        // Reading the damaged table throws SqlError to the caller. In addition, the store logs the
        // error and leaves a mark file at checkMarkName(file) for the next start.
        EXPECT_THROW(db->queue().read([](Connection& c) { c.prepare("SELECT COUNT(*) FROM filler").scalar(); }),
                     SqlError);
        const std::string logged = log.text();
        EXPECT_NE(logged.find("[error]"), std::string::npos) << logged;
        EXPECT_TRUE(fs::exists(AppDatabase::checkMarkName(file)));
        EXPECT_TRUE(storeWorks(*db)) << "the rest of the store goes on working";
    }
    // This open finds the mark, checks the file, finds it damaged and sets it aside under the
    // seconds suffix. It then removes the mark and stores kNow as the recovery time.
    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    ASSERT_FALSE(db->isInMemory());
    EXPECT_TRUE(fs::exists(dir.file("vantorel.sqlite.corrupt-1740817890")));
    EXPECT_FALSE(fs::exists(AppDatabase::checkMarkName(file)));
    EXPECT_EQ(prefs.getInstant(AppDatabase::recoveredAtKey), kNow);
    EXPECT_TRUE(storeWorks(*db));
}

// A marked file that checks out keeps its history and loses its mark.
TEST(Recovery, AMarkedFileThatChecksOutIsKept) {
    ScratchDir dir;
    ManualClock clock(kNow);
    MemoryPreferences prefs;
    const auto file = dir.file("vantorel.sqlite");
    {
        auto db = AppDatabase::makeShared(file, prefs, clock, {});
        ASSERT_TRUE(storeWorks(*db));
    }
    // The mark is written by hand on a healthy store, so the next open must run the check, find
    // nothing wrong and keep the file.
    writeFile(AppDatabase::checkMarkName(file), "quick_check\n");
    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    ASSERT_FALSE(db->isInMemory());
    EXPECT_FALSE(fs::exists(AppDatabase::checkMarkName(file)));
    EXPECT_FALSE(prefs.contains(AppDatabase::recoveredAtKey));
    // The single row written by storeWorks before the mark was made is still there.
    EXPECT_EQ(db->queue().read([](Connection& c) {
        return *c.prepare("SELECT COUNT(*) FROM podPairSample").scalar()->integer();
    }), 1);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
}
