// The real program, started with its data folder on a full filesystem: it
// measures into memory, and once room is made the whole session reaches the
// store file, beside the history that was already there.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/Statement.h"
#include "core/support/Json.h"
#include "core/support/Preferences.h"
#include "StopsCleanly.h"
#include "support/ScriptedProgram.h"

using namespace vantorel;
using namespace vantorel::scripted;

namespace {

// Polls until `done` holds or `deadline` passes; false when the program
// ended on its own meanwhile or the deadline passed.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done,
               std::string& why) {
    while (!done()) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            why = "the program ended early (status " + std::to_string(status) + ")";
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            why = "not in time";
            return false;
        }
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

// Writes until the filesystem has no byte left.
void fillUp(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(64 * 1024, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    const std::string byte(1, 'f');
    while (out.write(byte.data(), 1)) out.flush();
}

Instant wallNow() { return SystemClock::shared().now(); }

// Where the newest window in the file ends, read beside the running program.
Instant newestWindowEnd(const fs::path& store) {
    try {
        auto db = Connection::open(store, 1000);
        auto st = db.prepare("SELECT timestamp, durationSeconds FROM energyWindow ORDER BY timestamp DESC LIMIT 1");
        if (!st.step()) return Instant::fromSeconds(0);
        const SqlValue start = st.column(0), duration = st.column(1);
        const auto from = start.text() ? Instant::parseColumn(*start.text()) : std::nullopt;
        const double seconds = duration.real() ? *duration.real() : 0;
        return from ? from->addingSeconds(seconds) : Instant::fromSeconds(0);
    } catch (const std::exception&) {
        return Instant::fromSeconds(0);
    }
}

} // namespace

TEST(FullDiskProgram, ASessionStartedOnAFullDiskReachesTheStoreOnceThereIsRoom) {
    std::string why;
    if (!canBindOverSys(why)) GTEST_SKIP() << "skipped: " << why << " (needs root or a user namespace)";
    // This thread's own mount namespace: the small filesystem is seen by this
    // test and the program it starts, nowhere else, and goes with the process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "skipped: this process may not make a private mount namespace";

    char tmpl[] = "/tmp/vantorel-fulldisk-XXXXXX";
    const Home home{::mkdtemp(tmpl)};
    const fs::path data = home.dir / "data";
    fs::create_directories(data);
    fs::create_directories(home.dir / "run");
    ::chmod((home.dir / "run").c_str(), 0700);
    ASSERT_EQ(::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=16m"), 0) << "cannot mount a tmpfs";
    const std::shared_ptr<void> cleanUp(nullptr, [&](void*) {
        ::umount2(data.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(home.dir, ec);
    });

    // The history so far: one window two hours old.
    const Instant oldStart = Instant::fromSeconds(static_cast<double>(wallNow().millis() / 90'000 * 90 - 7200));
    {
        MemoryPreferences prefs;
        auto db = AppDatabase::makeShared(home.store(), prefs, SystemClock::shared(), {});
        ASSERT_FALSE(db->isInMemory());
        EnergyWindow old;
        old.id = oldStart.identifier();
        old.timestamp = oldStart;
        old.durationSeconds = 90;
        old.baselineConfidence = 1;
        ASSERT_TRUE(db->persistCompleted(old));
    }
    const fs::path filler = data / "filler";
    fillUp(filler);

    // No busy child here: the windows' energy comes from the battery alone,
    // and the core stays free for the tests beside this one.
    std::optional<ScriptedBattery> battery(std::in_place, home.supplies());

    const Instant launchedAt = wallNow();
    const auto launched = std::chrono::steady_clock::now();
    const pid_t program = launch(home, 1, VANTOREL_EXECUTABLE);
    ASSERT_GT(program, 0);
    const fs::path log = home.log(1);
    ASSERT_TRUE(waitUntil(program, launched + 75s,
                          [&] {
                              return std::chrono::steady_clock::now() >= launched + 60s &&
                                     readAll(log).find("measuring into memory") != std::string::npos;
                          },
                          why))
        << why << ":\n" << readAll(log);

    // Room is made a minute in; the program opens the file on its next try.
    fs::remove(filler);
    const Instant roomAt = wallNow();
    ASSERT_TRUE(waitUntil(program, std::chrono::steady_clock::now() + 200s,
                          [&] { return readAll(log).find("opened after all") != std::string::npos; }, why))
        << why << ":\n" << readAll(log);
    // And carries on there: what it measures next reaches the file.
    const Instant openedAt = wallNow();
    ASSERT_TRUE(waitUntil(program, std::chrono::steady_clock::now() + 60s,
                          [&] { return newestWindowEnd(home.store()) > openedAt; }, why))
        << why << ":\n" << readAll(log);
    ASSERT_TRUE(stopsCleanly(program, log));
    const Instant quitAt = wallNow();
    const std::string logged = readAll(log);
    const auto movedAt = logged.rfind(" windows measured meanwhile");
    ASSERT_NE(movedAt, std::string::npos) << logged;
    const int moved = std::stoi(logged.substr(logged.rfind(' ', movedAt - 1) + 1));

    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(home.store(), prefs, SystemClock::shared(), {});
    ASSERT_FALSE(db->isInMemory());
    std::vector<EnergyWindow> windows = db->completedWindows(Instant::fromSeconds(0)).toVector();
    if (auto open = db->loadCurrentWindow()) windows.push_back(*open);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().id, oldStart.identifier()) << "the history before the session is kept";
    std::vector<EnergyWindow> session(windows.begin() + 1, windows.end());
    ASSERT_FALSE(session.empty()) << readAll(log);

    // From what was measured on the full disk to the quit, without a hole.
    EXPECT_LT(session.front().timestamp, roomAt) << "nothing measured while the disk was full\n" << logged;
    EXPECT_GE(session.front().timestamp, launchedAt.addingSeconds(-90));
    for (std::size_t i = 1; i < session.size(); ++i)
        EXPECT_NEAR(session[i].timestamp.secondsSince(session[i - 1].timestamp), 90, 1) << session[i].id;
    const auto& last = session.back();
    EXPECT_GE(last.timestamp.addingSeconds(last.durationSeconds), quitAt.addingSeconds(-45));
    // A window that ended half a minute before room was made was complete in
    // memory: it is in the file because it was moved there, with the open one.
    int endedInMemory = 0;
    for (const auto& w : session) {
        if (!w.isCompleted) continue;
        EXPECT_NEAR(w.avgWatts, drainWatts, 1.5) << w.id;
        if (w.timestamp.addingSeconds(90) <= roomAt.addingSeconds(-30)) ++endedInMemory;
    }
    EXPECT_GE(moved, endedInMemory + 1) << logged;

    // Nothing set aside, and never the damaged-history notice.
    for (const auto& entry : fs::directory_iterator(home.store().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    const fs::path preferencesFile = home.dir / "config" / "Vantorel" / "preferences.json";
    if (fs::exists(preferencesFile)) {
        const auto preferences = parseJson(readAll(preferencesFile));
        ASSERT_TRUE(preferences && preferences->contains("values"));
        EXPECT_FALSE((*preferences)["values"].contains(AppDatabase::recoveredAtKey));
    }
    battery.reset();
}
