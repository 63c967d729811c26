#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/ProcCgroup.h"
#include "core/platform/linux/ProcStat.h"
#include "TreeCopy.h"

using namespace vantorel;

namespace {
const std::string procRoot = std::string(VANTOREL_FIXTURES) + "/proc/desktop";
std::string tail(int utime, int stime, int start) {
    std::string s = " S 1 100 100 0 -1 4194560 1200 0 3 0 " + std::to_string(utime) + " " + std::to_string(stime) +
                    " 0 0 20 0 4 0 " + std::to_string(start) + " 250000000 3000";
    return s;
}
} // namespace

TEST(ProcStat, CommandNamesWithSpacesAndParenthesesAreSkippedWhole) {
    struct Case {
        std::string line;
        std::string comm;
        std::uint64_t utime, stime, start;
    };
    const Case cases[] = {
        {"42 (bash)" + tail(7, 3, 99), "bash", 7, 3, 99},
        {"42 (a) b)" + tail(11, 12, 13), "a) b", 11, 12, 13},
        {"42 ((sd-pam))" + tail(1, 2, 3), "(sd-pam)", 1, 2, 3},
        {"42 (x) S 9 9 9 ) 1)" + tail(4, 5, 6), "x) S 9 9 9 ) 1", 4, 5, 6},
        {"42 (Web Content)" + tail(400, 50, 123456) + "\n", "Web Content", 400, 50, 123456},
    };
    for (const auto& c : cases) {
        const auto s = ProcStat::parse(c.line);
        ASSERT_TRUE(s) << c.line;
        EXPECT_EQ(s->pid, 42);
        EXPECT_EQ(s->comm, c.comm);
        EXPECT_EQ(s->ppid, 1);
        EXPECT_EQ(s->utimeTicks, c.utime);
        EXPECT_EQ(s->stimeTicks, c.stime);
        EXPECT_EQ(s->startTicks, c.start);
    }
}

TEST(ProcStat, DamagedLinesGiveNothing) {
    for (const auto& line : std::vector<std::string>{"", "42 bash S 1", "42 (bash) S 1 2 3", "x (bash)" + tail(1, 2, 3),
                                   "42 (bash) S one 100 100 0 -1 4 1 0 3 0 7 3 0 0 20 0 4 0 99 1 2",
                                   "42 (bash) S 1 100 100 0 -1 4 1 0 3 0 -7 3 0 0 20 0 4 0 99 1 2"}) {
        EXPECT_FALSE(ProcStat::parse(line)) << line;
    }
}

TEST(ProcCgroup, TakesTheUnifiedLine) {
    EXPECT_EQ(ProcCgroup::unifiedPath("12:memory:/x\n0::/user.slice/app-a-1.scope\n"), "/user.slice/app-a-1.scope");
    EXPECT_EQ(ProcCgroup::unifiedPath("0::/\n"), "/");
    EXPECT_FALSE(ProcCgroup::unifiedPath("4:cpu:/foo\n"));
    EXPECT_FALSE(ProcCgroup::unifiedPath("0::\n"));
}

TEST(LinuxProcessTable, RecordedTree) {
    LinuxProcessTable table(procRoot, 100);
    auto pids = table.listPIDs();
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<std::int32_t>{1, 2, 100, 200, 300, 400, 401, 500, 501}));

    // "a) b": 40 + 10 ticks of 10 ms.
    const auto ab = table.counters(100);
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->cpuTimeNS, 500'000'000u);
    EXPECT_EQ(ab->startTicks, 500u);
    EXPECT_EQ(ab->ppid, 1);
    EXPECT_EQ(table.executablePath(100), "/usr/bin/weird tool");

    // Listed, then gone before it could be read.
    EXPECT_FALSE(table.counters(300));
    EXPECT_FALSE(table.executablePath(300));
    EXPECT_FALSE(table.info(300));

    // exe unreadable (another user's daemon): the absolute argv[0] stands in.
    EXPECT_EQ(table.executablePath(200), "/usr/lib/foo/daemon");
    // A kernel thread has neither.
    EXPECT_FALSE(table.executablePath(2));
    // A replaced binary is still named by its path.
    EXPECT_EQ(table.executablePath(501), "/app/bin/editor");

    const auto info = table.info(401);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ppid, 400);
    EXPECT_EQ(info->uid, 1000u);
    // btime 1740787200 plus 2100 ticks of 1/100 s.
    EXPECT_EQ(info->start, Instant::fromMillis((1'740'787'200 + 21) * 1000LL));
    EXPECT_EQ(table.info(1)->uid, 0u);

    EXPECT_EQ(table.cgroupPath(401), "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-400.scope");
}

// The kernel's btime follows the wall clock: after a step the start instants
// come from the new boot time, while without one the file is not read again.
TEST(LinuxProcessTable, BootTimeIsReadAgainAfterAWallClockStep) {
    TreeCopy proc("proc/desktop");
    ManualClock clock(Instant::fromMillis(1'740'790'000'000));
    LinuxProcessTable table(proc.path(), 100, clock);
    EXPECT_EQ(table.info(401)->start, Instant::fromMillis((1'740'787'200 + 21) * 1000LL));

    const auto stat = [&](std::int64_t btime) {
        proc.write("stat", "cpu  74294 0 27547 492821 380 0 512 0 0 0\nintr 0\nbtime " + std::to_string(btime) + "\n");
    };
    stat(1'740'787'200 + 3600);
    clock.advance(std::chrono::seconds(30)); // no step: the boot time stands
    EXPECT_EQ(table.info(401)->start, Instant::fromMillis((1'740'787'200 + 21) * 1000LL));

    clock.setWall(clock.now().addingSeconds(3600)); // the clock is set an hour ahead
    EXPECT_EQ(table.info(401)->start, Instant::fromMillis((1'740'787'200 + 3600 + 21) * 1000LL));
}

TEST(LinuxProcessTable, MissingRootReadsAsEmpty) {
    LinuxProcessTable table("/nonexistent/proc", 100);
    EXPECT_TRUE(table.listPIDs().empty());
    EXPECT_FALSE(table.counters(1));
}

// Start ticks and boot time come from files: a start no clock can hold gives
// no info instead of an overflowed instant (found by fuzzing).
TEST(LinuxProcessTable, AnImpossibleStartGivesNoInfo) {
    char tmpl[] = "/tmp/vantorel-proc-XXXXXX";
    const std::filesystem::path root = mkdtemp(tmpl);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
    struct Case {
        const char* boot;
        const char* startTicks;
        bool known;
    };
    const Case cases[] = {
        {"1700000000", "12345", true},
        {"1700000000", "18446744073709551615", false}, // the largest tick count
        {"9223372036854775000", "100000", false},      // boot time near the end of the range
        {"-9223372036854775000", "100", false},
    };
    for (const auto& c : cases) {
        write("stat", std::string("cpu  1 0 1 1 0 0 0 0 0 0\nbtime ") + c.boot + "\n");
        write("42/stat", std::string("42 (app) S 1 42 42 0 -1 0 0 0 0 0 5 5 0 0 20 0 1 0 ") + c.startTicks +
                             " 1000 100");
        write("42/status", "Name:\tapp\nUid:\t1000\t1000\t1000\t1000\n");
        LinuxProcessTable table(root, 100);
        EXPECT_EQ(table.info(42).has_value(), c.known) << c.boot << " + " << c.startTicks;
    }
    std::filesystem::remove_all(root);
}

// On a machine with thousands of processes only a bounded number of stat
// files stay open between samples; the others are still read, opened each time.
TEST(LinuxProcessTable, KeepsABoundedNumberOfStatFilesOpen) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // Room for the bound itself, where the hard limit allows it.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 8192 : std::min<rlim_t>(limit.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    char tmpl[] = "/tmp/vantorel-proc-XXXXXX";
    const std::filesystem::path root = mkdtemp(tmpl);
    const int processes = static_cast<int>(LinuxProcessTable::keptStatFiles) + 200;
    std::ofstream(root / "stat") << "cpu  1 0 1 1 0 0 0 0 0 0\nbtime 1700000000\n";
    for (int pid = 100; pid < 100 + processes; ++pid) {
        std::filesystem::create_directories(root / std::to_string(pid));
        std::ofstream(root / std::to_string(pid) / "stat")
            << pid << " (worker) S 1 1 1 0 -1 0 0 0 0 0 " << pid << " 1 0 0 20 0 1 0 500 1000 100";
    }
    {
        LinuxProcessTable table(root, 100);
        for (int round = 0; round < 2; ++round) {
            const auto pids = table.listPIDs();
            ASSERT_EQ(pids.size(), static_cast<std::size_t>(processes));
            int read = 0;
            for (const auto pid : pids)
                if (const auto c = table.counters(pid); c && c->cpuTimeNS == table.ticksToNS(pid + 1)) ++read;
            EXPECT_EQ(read, processes) << "round " << round;
            EXPECT_LE(table.keptFiles(), LinuxProcessTable::keptStatFiles);
            if (limit.rlim_cur >= 4096) {
                EXPECT_EQ(table.keptFiles(), LinuxProcessTable::keptStatFiles);
            }
        }
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    std::filesystem::remove_all(root);
}
