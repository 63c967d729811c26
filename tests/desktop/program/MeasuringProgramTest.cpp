// The real program, started as a user would, on a laptop in a script: a
// battery that drains at 10 W in real time and a busy child.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/Statement.h"
#include "core/support/Preferences.h"
#include "StopsCleanly.h"
#include "support/ScriptedProgram.h"

using namespace vantorel;
using namespace vantorel::scripted;

namespace {

// CPU time on a timeline: the busy child's own and the whole machine's, so
// each window's share can be worked out afterwards whatever else ran.
struct CpuTrace {
    struct Point {
        double wall;      // seconds since 1970
        double childCPU;  // the child's user + system seconds
        double busyCPU;   // every CPU's non-idle seconds
    };
    std::vector<Point> points;

    // Linearly interpolated at `wall`; the end points outside the trace.
    Point at(double wall) const {
        if (points.empty()) return {wall, 0, 0};
        if (wall <= points.front().wall) return points.front();
        if (wall >= points.back().wall) return points.back();
        const auto hi = std::lower_bound(points.begin(), points.end(), wall,
                                         [](const Point& p, double t) { return p.wall < t; });
        const auto lo = hi - 1;
        const double f = (wall - lo->wall) / (hi->wall - lo->wall);
        return {wall, lo->childCPU + f * (hi->childCPU - lo->childCPU),
                lo->busyCPU + f * (hi->busyCPU - lo->busyCPU)};
    }
};

double ticksPerSecond() { return static_cast<double>(::sysconf(_SC_CLK_TCK)); }

// utime + stime of one process, in seconds; fields after the last ")".
std::optional<double> processCPU(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int field = 3; field <= 15 && fields >> f; ++field) {
        if (field == 14) utime = std::stod(f);
        if (field == 15) stime = std::stod(f);
    }
    return (utime + stime) / ticksPerSecond();
}

// Non-idle seconds of every CPU from the first line of /proc/stat.
std::optional<double> machineBusyCPU() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) || cpu != "cpu")
        return std::nullopt;
    return static_cast<double>(user + nice + system + irq + softirq + steal) / ticksPerSecond();
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Waits `span`, failing early when the program ends on its own; the busy
// child's and the machine's CPU time are traced meanwhile.
testing::AssertionResult runsFor(pid_t pid, std::chrono::seconds span, const fs::path& log, pid_t busy = 0,
                                 CpuTrace* trace = nullptr) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return testing::AssertionFailure() << "the program ended early (status " << status << "):\n"
                                               << readAll(log);
        if (trace) {
            const auto child = processCPU(busy);
            const auto machine = machineBusyCPU();
            if (child && machine) trace->points.push_back({wallSeconds(), *child, *machine});
        }
        std::this_thread::sleep_for(500ms);
    }
    return testing::AssertionSuccess();
}

// Waits until the running program has carried on the window `id` (more
// seconds in it) or completed it, read from the store beside the program.
testing::AssertionResult continuesWindow(pid_t pid, const Home& home, const std::string& id, double seconds,
                                         std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return testing::AssertionFailure() << "the program ended early (status " << status << ")";
        try {
            auto c = Connection::open(home.store(), 1000);
            auto st = c.prepare("SELECT isCompleted, durationSeconds FROM energyWindow WHERE id = ?");
            st.bind(1, SqlValue(id));
            const auto number = [](const SqlValue& v) {
                if (const auto* i = v.integer()) return static_cast<double>(*i);
                if (const auto* r = v.real()) return *r;
                return 0.0;
            };
            if (st.step() && (number(st.column(0)) == 1 || number(st.column(1)) > seconds))
                return testing::AssertionSuccess();
        } catch (const std::exception&) {
            // Busy or being written: asked again next time.
        }
        std::this_thread::sleep_for(500ms);
    }
    return testing::AssertionFailure() << "not within " << deadline.count() << " s";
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
    // Its energy is judged against its own CPU time, so a part of one CPU
    // is enough.
    const pid_t busy = spawnBusyChild(0.4);
    ASSERT_GT(busy, 0);
    // Ended on every way out of the test: it would keep the runner's output open.
    const std::shared_ptr<void> endBusy(nullptr, [busy](void*) {
        ::kill(busy, SIGKILL);
        ::waitpid(busy, nullptr, 0);
    });

    // No session bus either: with none, the lock file is what refuses a
    // second start (with one, the second start hands over to the first).
    const std::vector<std::pair<std::string, std::string>> noSessionBus{
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.dir / "no-session-bus").string()}};
    // First run: two completed windows take 180 s from the first sample.
    const pid_t first = launch(home, 1, VANTOREL_EXECUTABLE, noSessionBus);
    ASSERT_GT(first, 0);
    CpuTrace trace;
    EXPECT_TRUE(runsFor(first, 225s, home.log(1), busy, &trace));
    // A second start while one runs is refused, and says why.
    const pid_t second = launch(home, 9, VANTOREL_EXECUTABLE, noSessionBus);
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
        // Each process is given the window's energy in proportion to its CPU
        // time, so the busy child's energy follows its own CPU time over the
        // window, whatever else keeps the machine busy. Processes that start
        // and end between two samples are not seen by the program, which
        // only raises the child's share; the window's span is matched to the
        // trace within one sampling interval.
        const auto child = std::find_if(w.processEnergyList.begin(), w.processEnergyList.end(),
                                        [&](const auto& p) { return p.pid == busy; });
        ASSERT_NE(child, w.processEnergyList.end()) << "the busy child is missing";
        const double end = w.timestamp.seconds() + 90;
        const auto a = trace.at(end - w.durationSeconds);
        const auto b = trace.at(end);
        const double childCPU = b.childCPU - a.childCPU;
        const double busyCPU = b.busyCPU - a.busyCPU;
        ASSERT_GT(busyCPU, 0);
        const double expectedWh = w.totalEnergyWh * std::min(1.0, childCPU / busyCPU);
        EXPECT_GE(child->energyWh, 0.7 * expectedWh)
            << "child " << childCPU << " s of " << busyCPU << " busy CPU seconds";
        EXPECT_LE(child->energyWh, w.totalEnergyWh * 1.0001);
        // And it is among the processes that used the most: no more of them
        // rank above it than could have used more CPU than it did, which on
        // a machine with nothing else to do means first.
        const std::size_t above = std::count_if(w.processEnergyList.begin(), w.processEnergyList.end(),
                                                [&](const auto& p) { return p.energyWh > child->energyWh; });
        EXPECT_LE(static_cast<double>(above), 1.2 * busyCPU / std::max(childCPU, 1.0))
            << "the busy child is behind " << above << " processes";
        EXPECT_NEAR(w.avgWatts, drainWatts, 1.5);
    }
    ASSERT_TRUE(before.open.has_value()) << "no open window";

    // Second run: the same store, nothing set aside, the history kept and the
    // open window carried on (or completed, if its 90 s ran out meanwhile).
    const pid_t again = launch(home, 2, VANTOREL_EXECUTABLE, noSessionBus);
    ASSERT_GT(again, 0);
    EXPECT_TRUE(continuesWindow(again, home, before.open->id, before.open->durationSeconds, 180s))
        << "the open window " << before.open->id << " was not continued\n"
        << readAll(home.log(2));
    ASSERT_TRUE(stopsCleanly(again, home.log(2)));

    for (const auto& entry : fs::directory_iterator(home.store().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    const StoreView after = readStore(home.store());
    std::set<std::string> kept;
    for (const auto& w : after.completed) kept.insert(w.id);
    for (const auto& w : before.completed) EXPECT_EQ(kept.count(w.id), 1u) << w.id << " lost";
    EXPECT_TRUE(kept.count(before.open->id) == 1 ||
                (after.open && after.open->id == before.open->id &&
                 after.open->durationSeconds > before.open->durationSeconds))
        << "the open window " << before.open->id << " was lost at the stop";
    battery.reset();
    std::error_code ec;
    fs::remove_all(home.dir, ec);
}
