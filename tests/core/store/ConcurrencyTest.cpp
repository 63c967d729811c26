#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "StoreRecords.h"
#include "core/store/Migrator.h"
#include "core/store/StoreSchema.h"
#include "StoreTestSupport.h"

using namespace vantorel;
using namespace vantorel::test;

// Two writers and two readers on one on-disk store at once. Run under
// ThreadSanitizer as well (VANTOREL_TSAN=ON).
TEST(StoreConcurrency, FourThreadsReadAndWriteAtOnce) {
    ScratchDir dir;
    ManualClock clock(kT0);
    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(dir.file("vantorel.sqlite"), prefs, clock, {});
    ASSERT_FALSE(db->isInMemory());
    auto stream = db->completedWindowsStream();
    constexpr int kWrites = 60;
    std::atomic<bool> writing{true};
    std::atomic<int> badReads{0};

    std::thread windows([&] {
        for (int i = 0; i < kWrites; ++i) {
            const auto w = window(kT0.addingSeconds(90.0 * i), 90, 5);
            if (!db->persist(w, window(kT0.addingSeconds(90.0 * (i + 1)), 10, 5), tteFor(w)).ok()) ++badReads;
        }
    });
    std::thread sessions([&] {
        for (int i = 0; i < kWrites; ++i) {
            auto s = session("s" + std::to_string(i), kT0.addingSeconds(7200.0 * i), kT0.addingSeconds(7200.0 * i + 3600),
                             1, 80, 70);
            if (!db->save(s).ok()) ++badReads;
        }
    });
    auto reader = [&] {
        std::size_t last = 0;
        while (writing) {
            const auto seen = db->completedWindows(kT0);
            // Completed windows only grow and always arrive in time order.
            if (seen.size() < last) ++badReads;
            for (std::size_t i = 1; i < seen.size(); ++i)
                if (seen[i].timestamp < seen[i - 1].timestamp) ++badReads;
            last = seen.size();
            (void)db->allSessionSummaries();
            (void)db->loadCurrentWindow();
        }
    };
    std::thread r1(reader), r2(reader);
    windows.join();
    sessions.join();
    writing = false;
    r1.join();
    r2.join();

    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(db->completedWindows(kT0).size(), static_cast<std::size_t>(kWrites));
    EXPECT_EQ(db->allSessionSummaries().size(), static_cast<std::size_t>(kWrites));
    std::int64_t last = -1;
    while (auto v = stream.tryNext()) {
        EXPECT_GT(*v, last); // every delivered count is new
        last = *v;
    }
    EXPECT_EQ(last, kWrites);
}

namespace {
// One row of history, whatever else the store holds.
void addHistory(DatabaseQueue& q, const std::string& id) {
    q.write([&](WriteContext& ctx) {
        ctx.db.prepare("INSERT INTO podPairSample (id, measuredAt, deviceID, model, podACharging, podBCharging, "
                       "caseCharging) VALUES (?, ?, 'd', 1, 0, 0, 0)")
            .bindAll({id, kT0})
            .run();
    });
}

// Opens the store as this program does at start and adds a row; says what it got.
int openAndAdd(const std::filesystem::path& file, const std::string& id) {
    ManualClock clock(kT0);
    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(file, prefs, clock, {});
    if (db->isInMemory()) return 1;
    try {
        addHistory(db->queue(), id);
    } catch (const std::exception&) {
        return 2;
    }
    return prefs.contains(AppDatabase::recoveredAtKey) ? 3 : 0;
}
} // namespace

// A second instance started while the first is still opening the same file
// (a login race, a double click): both get the file, its history stays and
// nothing is set aside, on a new file and on one an update behind.
TEST(StoreConcurrency, TwoProcessesOpeningOneStoreKeepItsHistory) {
    struct Case {
        const char* name;
        const char* migratedUpTo; // none: a new file
    };
    const Case cases[] = {{"new file", nullptr}, {"one migration behind", "v27_sleepBoundarySamples"}};
    for (const auto& c : cases) {
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            ScratchDir dir;
            const auto file = dir.file("vantorel.sqlite");
            int rows = 2;
            if (c.migratedUpTo) {
                DatabaseQueue q(Connection::open(file, 1000));
                q.writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA journal_mode = WAL"); });
                StoreSchema::migrator().migrate(q, c.migratedUpTo);
                addHistory(q, "old");
                rows = 3;
            }
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                char b;
                const bool started = read(go[0], &b, 1) == 1;
                _exit(started ? openAndAdd(file, "child") : 9);
            }
            close(go[0]);
            ASSERT_EQ(write(go[1], "g", 1), 1);
            close(go[1]);
            EXPECT_EQ(openAndAdd(file, "parent"), 0);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);

            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
            DatabaseQueue q(Connection::open(file, 1000));
            EXPECT_EQ(Migrator::appliedIdentifiers(q).size(), StoreSchema::migrator().identifiers().size());
            EXPECT_EQ(q.read([](Connection& db) {
                return *db.prepare("SELECT COUNT(*) FROM podPairSample").scalar()->integer();
            }), rows);
            if (HasFailure()) return;
        }
    }
}
