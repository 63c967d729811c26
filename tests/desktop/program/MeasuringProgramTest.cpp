// The real program, started as a user would, on a laptop in a script: a
// battery that drains at 10 W in real time and a busy child burning one CPU.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/Statement.h"
#include "core/support/Preferences.h"
#include "support/ScriptedProgram.h"

using namespace vantorel;
using namespace vantorel::scripted;

namespace {

// Waits `span`, failing early when the program ends on its own.
testing::AssertionResult runsFor(pid_t pid, std::chrono::seconds span, const fs::path& log) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return testing::AssertionFailure() << "the program ended early (status " << status << "):\n"
                                               << readAll(log);
        std::this_thread::sleep_for(500ms);
    }
    return testing::AssertionSuccess();
}

// SIGTERM, then a clean exit within ten seconds.
testing::AssertionResult stopsCleanly(pid_t pid, const fs::path& log) {
    ::kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return testing::AssertionFailure() << "no exit 10 s after SIGTERM:\n" << readAll(log);
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return testing::AssertionFailure() << "exit status " << status << ":\n" << readAll(log);
    return testing::AssertionSuccess();
}

struct StoreView {
    std::vector<EnergyWindow> completed;
    std::optional<EnergyWindow> open;
    std::set<std::string> samples;
};

StoreView readStore(const fs::path& file) {
    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(file, prefs, SystemClock::shared(), {});
    StoreView view;
    view.completed = db->completedWindows(Instant::fromSeconds(0)).toVector();
    view.open = db->loadCurrentWindow();
    db->queue().read([&](Connection& c) {
        auto st = c.prepare("SELECT id FROM tteSample");
        while (st.step()) view.samples.insert(*st.column(0).text());
        return 0;
    });
    return view;
}

} // namespace

TEST(MeasuringProgram, FillsTheStoreFromAScriptedBatteryAndGoesOnAfterARestart) {
    std::string why;
    if (!canBindOverSys(why)) GTEST_SKIP() << "skipped: " << why << " (needs root or a user namespace)";

    char tmpl[] = "/tmp/vantorel-program-XXXXXX";
    const Home home{mkdtemp(tmpl)};
    fs::create_directories(home.dir / "run");
    ::chmod((home.dir / "run").c_str(), 0700);
    std::optional<ScriptedBattery> battery(std::in_place, home.supplies());
    const pid_t busy = spawnBusyChild();
    ASSERT_GT(busy, 0);
    // Ended on every way out of the test: it would keep the runner's output open.
    const std::shared_ptr<void> endBusy(nullptr, [busy](void*) {
        ::kill(busy, SIGKILL);
        ::waitpid(busy, nullptr, 0);
    });

    // First run: two completed windows take 180 s from the first sample.
    const pid_t first = launch(home, 1, VANTOREL_EXECUTABLE);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(runsFor(first, 225s, home.log(1)));
    // A second start while one runs is refused, and says why.
    const pid_t second = launch(home, 9, VANTOREL_EXECUTABLE);
    int secondStatus = 0;
    ::waitpid(second, &secondStatus, 0);
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1) << secondStatus;
    EXPECT_NE(readAll(home.log(9)).find("already running"), std::string::npos) << readAll(home.log(9));
    ASSERT_TRUE(stopsCleanly(first, home.log(1)));

    const std::string log = readAll(home.log(1));
    EXPECT_NE(log.find("store: " + home.store().string()), std::string::npos) << log;
    EXPECT_NE(log.find("battery: found"), std::string::npos) << log;

    const StoreView before = readStore(home.store());
    ASSERT_GE(before.completed.size(), 2u) << log;
    for (std::size_t i = 0; i < before.completed.size(); ++i) {
        const auto& w = before.completed[i];
        SCOPED_TRACE(w.id);
        if (i > 0) {
            EXPECT_NEAR(w.timestamp.secondsSince(before.completed[i - 1].timestamp), 90, 1);
        }
        EXPECT_EQ(before.samples.count(w.id), 1u) << "no time-to-empty sample";
        ASSERT_FALSE(w.processEnergyList.empty());
        // The busy child leads; another process that kept a whole core busy
        // too (a test running beside this one) may draw level with it.
        const auto top = std::max_element(w.processEnergyList.begin(), w.processEnergyList.end(),
                                          [](const auto& a, const auto& b) { return a.energyWh < b.energyWh; });
        const auto child = std::find_if(w.processEnergyList.begin(), w.processEnergyList.end(),
                                        [&](const auto& p) { return p.pid == busy; });
        ASSERT_NE(child, w.processEnergyList.end()) << "the busy child is missing";
        EXPECT_GE(child->energyWh, 0.9 * top->energyWh) << "top process " << top->pid << " " << top->path;
        EXPECT_NEAR(w.avgWatts, drainWatts, 1.5);
    }
    ASSERT_TRUE(before.open.has_value()) << "no open window";

    // Second run: the same store, nothing set aside, the history kept and the
    // open window carried on (or completed, if its 90 s ran out meanwhile).
    const pid_t again = launch(home, 2, VANTOREL_EXECUTABLE);
    ASSERT_GT(again, 0);
    EXPECT_TRUE(runsFor(again, 40s, home.log(2)));
    ASSERT_TRUE(stopsCleanly(again, home.log(2)));

    for (const auto& entry : fs::directory_iterator(home.store().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    const StoreView after = readStore(home.store());
    std::set<std::string> kept;
    for (const auto& w : after.completed) kept.insert(w.id);
    for (const auto& w : before.completed) EXPECT_EQ(kept.count(w.id), 1u) << w.id << " lost";
    const bool completedSince = kept.count(before.open->id) == 1;
    const bool carriedOn = after.open && after.open->id == before.open->id &&
                           after.open->durationSeconds > before.open->durationSeconds;
    EXPECT_TRUE(completedSince || carriedOn) << "the open window " << before.open->id << " was not continued\n"
                                             << readAll(home.log(2));
    battery.reset();
    std::error_code ec;
    fs::remove_all(home.dir, ec);
}
