#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "StoreRecords.h"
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
