/*
 * Tests the SQLite layer under the store. DatabaseQueue runs reads and writes against one
 * Connection. write wraps its closure in a transaction, and its afterCommit callbacks and commit
 * observers run only once that transaction commits. SqlError classifies raw SQLite result codes.
 * memoryQueue gives each test a private in-memory database with a two-column table t, and count
 * reads its row count through the read path.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdexcept>

#include "core/store/DatabaseQueue.h"
#include "core/store/SqlError.h"

using namespace vantorel;

namespace {
std::unique_ptr<DatabaseQueue> memoryQueue() {
    auto q = std::make_unique<DatabaseQueue>(Connection::openInMemory());
    // Creates the table outside a transaction; v has no declared type, so SQLite keeps real,
    // integer and null values as given.
    q->writeWithoutTransaction([](Connection& db) { db.execute("CREATE TABLE t (id TEXT PRIMARY KEY, v)"); });
    return q;
}
std::int64_t count(DatabaseQueue& q) {
    return q.read([](Connection& db) { return *db.prepare("SELECT COUNT(*) FROM t").scalar()->integer(); });
}
} // namespace

TEST(SqliteLayer, ValuesAreBoundNeverPasted) {
    auto q = memoryQueue();
    // Text that would end the statement and drop the table if it were spliced into the SQL.
    const std::string hostile = "x'); DROP TABLE t; --";
    q->write([&](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO t (id, v) VALUES (?, ?)").bindAll({hostile, SqlValue(2.5)}).run();
        ctx.db.prepare("INSERT INTO t (id, v) VALUES (?, ?)").bindAll({"n", SqlValue()}).run();
        // Named parameters, with 2^40 to check that an integer wider than 32 bits survives the
        // round trip.
        ctx.db.prepare("INSERT INTO t (id, v) VALUES (:id, :v)").bind(":id", "i").bind(":v", std::int64_t{1} << 40).run();
    });
    q->read([&](Connection& db) {
        auto st = db.prepare("SELECT v FROM t WHERE id = ?");
        st.bindAll({hostile});
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0), SqlValue(2.5));
        // reset lets the same prepared statement be rebound and stepped again.
        st.reset();
        st.bindAll({"n"});
        ASSERT_TRUE(st.step());
        EXPECT_TRUE(st.column(0).isNull());
        st.reset();
        st.bindAll({"i"});
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0), SqlValue(std::int64_t{1} << 40));
    });
    // Three rows, and table t still exists, so the hostile id was stored as plain data.
    EXPECT_EQ(count(*q), 3);
}

TEST(SqliteLayer, WriteIsOneTransactionAndAfterCommitWaitsForTheCommit) {
    auto q = memoryQueue();
    bool ranAfterRollback = false;
    EXPECT_THROW(q->write([&](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO t (id) VALUES ('a')").run();
        ctx.afterCommit([&] { ranAfterRollback = true; });
        // The second insert breaks the primary key and throws inside the write.
        ctx.db.prepare("INSERT INTO t (id) VALUES ('a')").run(); // duplicate key
    }),
                 SqlError);
    // The callback registered before the failure is discarded with the transaction.
    EXPECT_FALSE(ranAfterRollback);
    EXPECT_EQ(count(*q), 0); // the first insert went back too

    std::int64_t seenAfterCommit = -1;
    q->write([&](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO t (id) VALUES ('b')").run();
        // Runs after the commit, and the read inside it can use the queue and sees the committed
        // row.
        ctx.afterCommit([&] { seenAfterCommit = q->read([](Connection& db) {
            return *db.prepare("SELECT COUNT(*) FROM t").scalar()->integer();
        }); });
    });
    EXPECT_EQ(seenAfterCommit, 1);
}

TEST(SqliteLayer, NestedCallsRunInlineAndJoinTheOuterWrite) {
    auto q = memoryQueue();
    EXPECT_THROW(q->write([&](WriteContext&) {
        // The inner write runs inside the outer transaction instead of opening its own or waiting
        // on the queue.
        q->write([](WriteContext& inner) { inner.db.prepare("INSERT INTO t (id) VALUES ('x')").run(); });
        EXPECT_EQ(count(*q), 1); // visible inside the transaction
        throw std::runtime_error("abandon");
    }),
                 std::runtime_error);
    // Throwing from the outer closure rolls back the inner insert too.
    EXPECT_EQ(count(*q), 0);
}

TEST(SqliteLayer, CommitObserversHearOnlyTheirTablesAfterCommit) {
    auto q = memoryQueue();
    q->writeWithoutTransaction([](Connection& db) { db.execute("CREATE TABLE other (id TEXT)"); });
    int heard = 0;
    // The observer fires only for commits that touch t, and it stops once sub is reset.
    auto sub = q->observeCommits({"t"}, [&](Connection&) { ++heard; });
    q->write([](WriteContext& ctx) { ctx.db.prepare("INSERT INTO other (id) VALUES ('o')").run(); });
    EXPECT_EQ(heard, 0);
    q->write([](WriteContext& ctx) { ctx.db.prepare("INSERT INTO t (id) VALUES ('a')").run(); });
    EXPECT_EQ(heard, 1);
    // A rolled-back write is never reported.
    EXPECT_THROW(q->write([](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO t (id) VALUES ('b')").run();
        throw SqlError("rolled back");
    }),
                 SqlError);
    EXPECT_EQ(heard, 1);
    // A delete of every row is not reported row by row; the writer marks it.
    q->write([](WriteContext& ctx) {
        ctx.db.execute("DELETE FROM t");
        ctx.markChanged("t");
    });
    EXPECT_EQ(heard, 2);
    sub.reset();
    // After reset, the observer hears nothing.
    q->write([](WriteContext& ctx) { ctx.db.prepare("INSERT INTO t (id) VALUES ('c')").run(); });
    EXPECT_EQ(heard, 2);
}

TEST(SqliteLayer, FailuresAreClassifiedByWhatTheySayAboutTheFile) {
    struct Case {
        int code;
        SqlFailureKind kind;
    };
    // Corrupt or not-a-database files are Damaged. I/O, busy, locked, read-only, full and
    // cannot-open failures are Environment, and that includes the extended code
    // SQLITE_IOERR_SHORT_READ. Constraint and generic errors are Other.
    const Case cases[] = {
        {SQLITE_NOTADB, SqlFailureKind::Damaged},       {SQLITE_CORRUPT, SqlFailureKind::Damaged},
        {SQLITE_IOERR_SHORT_READ, SqlFailureKind::Environment},
        {SQLITE_BUSY, SqlFailureKind::Environment},     {SQLITE_LOCKED, SqlFailureKind::Environment},
        {SQLITE_READONLY, SqlFailureKind::Environment}, {SQLITE_FULL, SqlFailureKind::Environment},
        {SQLITE_CANTOPEN, SqlFailureKind::Environment}, {SQLITE_CONSTRAINT, SqlFailureKind::Other},
        {SQLITE_ERROR, SqlFailureKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(SqlError::classify(c.code), c.kind) << c.code;
}
