#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "StoreTestSupport.h"
#include "core/store/AppDatabase.h"
#include "core/support/Preferences.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

fs::path withSuffix(const fs::path& file, const char* suffix) { return fs::path(file.string() + suffix); }

// The umask a desktop session usually has, which leaves new files readable by all.
struct UsualUmask {
    UsualUmask() : old(::umask(022)) {}
    ~UsualUmask() { ::umask(old); }
    mode_t old;
};

} // namespace

// Per-application history and sleep times are nobody else's: under the
// usual umask a fresh store, and one an earlier version left readable by
// all, end up in a folder only this user may enter, with the store, its
// write-ahead log and its shared-memory index readable by this user alone.
TEST(PrivateStoreFiles, AFreshStoreAndAWideOneAreForThisUserAlone) {
    UsualUmask umask;
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "a store left 0644 in a 0755 folder" : "a fresh store");
        ScratchDir dir;
        const auto folder = dir.path() / "Vantorel";
        const auto file = folder / "vantorel.sqlite";
        std::optional<Connection> earlier;
        if (wide) {
            // An earlier run, still open, so its -wal and -shm are there.
            fs::create_directories(folder);
            earlier.emplace(Connection::open(file, 1000));
            earlier->execute("PRAGMA journal_mode = WAL");
            earlier->execute("CREATE TABLE earlier (x); INSERT INTO earlier VALUES (1)");
            for (const char* suffix : {"", "-wal", "-shm"}) ASSERT_EQ(modeOf(withSuffix(file, suffix)), 0644U) << suffix;
            ASSERT_EQ(modeOf(folder), 0755U);
        }
        ManualClock clock(Instant::fromSeconds(1'740'817'890));
        MemoryPreferences prefs;
        auto db = AppDatabase::makeShared(file, prefs, clock, {});
        ASSERT_FALSE(db->isInMemory());
        db->queue().write([](WriteContext& ctx) { ctx.db.execute("CREATE TABLE written (x)"); });

        EXPECT_EQ(modeOf(folder), 0700U);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            ASSERT_TRUE(fs::exists(withSuffix(file, suffix))) << suffix;
            EXPECT_EQ(modeOf(withSuffix(file, suffix)), 0600U) << suffix;
        }
    }
}
