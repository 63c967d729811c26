#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureCoalitionSource.h"
#include "core/platform/fixture/FixtureGPUUsageSource.h"
#include "core/platform/fixture/FixturePackageEnergyMeter.h"
#include "core/platform/fixture/FixtureProcessTable.h"
#include "core/sensors/EnergyCounterAvailability.h"
#include "core/sensors/NoProcessUsageProvider.h"
#include "core/sensors/SystemUsageProvider.h"

using namespace vantorel;

namespace {

const Instant usageStart = Instant::fromMillis(1'740'787'200'000);  // 2025-03-01T00:00:00Z
constexpr std::uint64_t ms = 1'000'000;                      // ns
// The documented constant: 4 W per busy CPU, so 1 ms of CPU is 4 mJ.
constexpr std::uint64_t njPerCpuMs = 4'000'000;

struct Machine {
    FixtureProcessTable table;
    FixtureApplicationScopes scopes;
    FixtureCoalitionSource coalitions;
    FixtureGPUUsageSource gpu;
    SystemUsageProvider provider;

    explicit Machine(std::vector<std::uint32_t> userUIDs = {1000})
        : provider({table, scopes, coalitions, gpu, nullptr, std::move(userUIDs)}) {
        coalitions.present = false;
        gpu.accelerator = false;
    }
    void process(std::int32_t pid, std::uint64_t cpuNS, std::string path, std::uint32_t uid = 1000,
                 std::int64_t startSecondsAgo = 3600, std::uint64_t startTicks = 0, std::int32_t ppid = 1) {
        table.processes[pid] = {{cpuNS, startTicks ? startTicks : static_cast<std::uint64_t>(pid) * 10, ppid},
                                std::move(path),
                                ProcessInfo{ppid, uid, usageStart.addingSeconds(static_cast<double>(-startSecondsAgo))}};
    }
    void run(std::int32_t pid, std::uint64_t moreNS) { table.processes[pid].counters.cpuTimeNS += moreNS; }
};

std::map<std::int32_t, ProcessUsageSnapshot> byPID(const SystemUsageProviderProtocol::Fetch& f) {
    std::map<std::int32_t, ProcessUsageSnapshot> out;
    for (const auto& p : f.processes) out.emplace(p.pid, p);
    return out;
}

void expectInvariants(const SystemUsageProviderProtocol::Fetch& f, Uuid snapshotID, Instant at) {
    std::uint64_t sum = 0;
    std::set<std::int32_t> pids;
    for (const auto& p : f.processes) {
        sum += p.energyNJ;
        EXPECT_EQ(p.snapshotID, snapshotID);
        EXPECT_EQ(p.timestamp, at);
        EXPECT_NE(p.pid, 0);
        EXPECT_TRUE(p.energyNJ > 0 || p.gpuTimeNS > 0) << p.pid;
        EXPECT_TRUE(pids.insert(p.pid).second) << "pid twice: " << p.pid;
    }
    EXPECT_EQ(f.usage.activityNJ, sum);
    EXPECT_LE(f.usage.coalitionRemainderNJ, f.usage.activityNJ);
    EXPECT_EQ(f.usage.snapshotID, snapshotID);
    EXPECT_EQ(f.usage.timestamp, at);
}

} // namespace

TEST(SystemUsageProvider, TheFirstCallOnlyLaysTheBaseline) {
    Machine m;
    m.process(10, 100 * ms, "/usr/bin/a");
    const auto id = Uuid::random();
    EXPECT_FALSE(m.provider.fetch(usageStart, id));
    m.run(10, 50 * ms);
    const auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->interval, 9.0);
    ASSERT_EQ(f->processes.size(), 1u);
    EXPECT_EQ(f->processes[0].energyNJ, 50 * njPerCpuMs);
    expectInvariants(*f, id, usageStart.addingSeconds(9));

    // Same instant: nothing, and it becomes the baseline; so does an earlier one.
    m.run(10, 50 * ms);
    EXPECT_FALSE(m.provider.fetch(usageStart.addingSeconds(9), id));
    m.run(10, 10 * ms);
    EXPECT_FALSE(m.provider.fetch(usageStart.addingSeconds(2), id));
    m.run(10, 10 * ms);
    EXPECT_EQ(m.provider.fetch(usageStart.addingSeconds(11), id)->processes.at(0).energyNJ, 10 * njPerCpuMs);

    m.provider.reset();
    m.run(10, 10 * ms);
    EXPECT_FALSE(m.provider.fetch(usageStart.addingSeconds(20), id));
}

TEST(SystemUsageProvider, IntervalCases) {
    Machine m;
    m.process(0, 999 * ms, "/kernel");             // pid 0 is never a process of ours
    m.process(10, 5000 * ms, "/usr/bin/steady");  // counter goes back
    m.process(11, 100 * ms, "/usr/bin/before");   // pid then runs another executable
    m.process(12, 100 * ms, "/usr/bin/same");     // pid reused by a new process, same path
    m.process(13, 100 * ms, "/usr/bin/idle");     // did not run
    const auto id = Uuid::random();
    ASSERT_FALSE(m.provider.fetch(usageStart.addingSeconds(-9), id));

    m.table.processes[10].counters.cpuTimeNS = 3000 * ms;
    m.process(11, 900 * ms, "/usr/bin/after", 1000, 3);
    m.process(12, 700 * ms, "/usr/bin/same", 1000, 3, 999);
    m.process(20, 30 * ms, "/usr/bin/young", 1000, 4);   // started 4 s ago, 9 s interval
    m.process(21, 40 * ms, "/usr/bin/old", 1000, 20);    // started 20 s ago, never seen
    m.process(22, 50 * ms, "/usr/bin/future", 1000, -5); // start after now (clock trouble)
    m.table.vanished.insert(30);                          // listed, gone before it was read
    m.run(0, 10 * ms);

    const auto f = m.provider.fetch(usageStart, id);
    ASSERT_TRUE(f);
    expectInvariants(*f, id, usageStart);
    const auto p = byPID(*f);
    EXPECT_EQ(p.size(), 1u);
    EXPECT_EQ(p.at(20).energyNJ, 30 * njPerCpuMs);
    EXPECT_EQ(f->usage.activityNJ, 30 * njPerCpuMs);
    EXPECT_FALSE(f->usage.coalitionMeasured);
    EXPECT_EQ(f->usage.coalitionRemainderNJ, 0u);
}

TEST(SystemUsageProvider, PathsAreReadOnlyForProcessesThatRan) {
    Machine m;
    for (int pid = 1; pid <= 100; ++pid) m.process(pid, 10 * ms, "/usr/bin/p" + std::to_string(pid));
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);
    EXPECT_EQ(m.table.pathReads, 100);
    for (int pid = 1; pid <= 5; ++pid) m.run(pid, ms);
    const auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    EXPECT_EQ(m.table.pathReads, 105);
    EXPECT_EQ(f->processes.size(), 5u);
}

// Where the table names each process's command, a process that ran under
// the same name keeps its path; a new name (another program) is looked up.
TEST(SystemUsageProvider, ACommandNameThatStaysSavesThePathLookup) {
    Machine m;
    for (int pid = 1; pid <= 4; ++pid) {
        m.process(pid, 10 * ms, "/usr/bin/p" + std::to_string(pid));
        m.table.processes[pid].counters.command = "p" + std::to_string(pid);
    }
    m.table.processes[4].counters.command.clear(); // a table that does not say
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);
    EXPECT_EQ(m.table.pathReads, 4);

    for (int pid = 1; pid <= 4; ++pid) m.run(pid, ms);
    m.table.processes[2].path = "/usr/bin/other";
    m.table.processes[2].counters.command = "other";
    const auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    EXPECT_EQ(m.table.pathReads, 6); // pid 2 (new name) and pid 4 (no name)
    ASSERT_TRUE(f);
    const auto p = byPID(*f);
    EXPECT_EQ(p.at(1).path, "/usr/bin/p1");
    EXPECT_FALSE(p.contains(2)); // another program under the pid: nothing this interval
}

// A process without a readable path (a kernel thread) is not asked again at
// every sample while it stays the same program, only now and then.
TEST(SystemUsageProvider, AnUnreadablePathIsNotAskedForAtEverySample) {
    Machine m;
    m.process(2, 10 * ms, "");
    m.table.processes[2].path.reset();
    m.table.processes[2].counters.command = "kthreadd";
    m.process(3, 10 * ms, "");
    m.table.processes[3].path.reset();
    m.process(7, 10 * ms, "/usr/bin/seven");
    m.table.processes[7].counters.command = "seven";
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);
    const int first = m.table.pathReads;
    for (int i = 1; i <= 10; ++i) {
        m.run(2, ms);
        m.run(3, ms);
        m.provider.fetch(usageStart.addingSeconds(9 * i), id);
    }
    EXPECT_EQ(m.table.pathReads - first, 10); // only pid 3, which has no name to go by
    // Given a path later (another program under the same pid), it is read.
    m.table.processes[2].path = "/usr/bin/two";
    m.table.processes[2].counters.command = "two";
    m.run(2, ms);
    m.provider.fetch(usageStart.addingSeconds(99), id);
    EXPECT_EQ(m.table.pathReads - first, 12);
}

TEST(SystemUsageProvider, GPUTimeAppearsFromTheThirdFetch) {
    Machine m;
    m.gpu.accelerator = true;
    m.process(10, 0, "/usr/bin/game");
    m.process(11, 0, "/usr/bin/compositor");
    const auto id = Uuid::random();
    // fetch number -> GPU ns of pid 10 reported
    const std::vector<std::pair<int, std::uint64_t>> expected = {{1, 0}, {2, 0}, {3, 2'000'000}, {4, 2'000'000}};
    std::uint64_t gpu = 1'000'000;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [call, ns] : expected) {
            m.gpu.times = {{10, gpu}, {11, 5'000}};
            const auto f = m.provider.fetch(usageStart.addingSeconds(round * 100 + call * 9), id);
            EXPECT_EQ(f.has_value(), call > 1) << "round " << round << " call " << call;
            if (f) {
                const auto p = byPID(*f);
                EXPECT_EQ(p.contains(10) ? p.at(10).gpuTimeNS : 0, ns) << "round " << round << " call " << call;
                if (p.contains(10)) {
                    EXPECT_EQ(p.at(10).energyNJ, 0u);  // GPU only: no energy
                }
                EXPECT_FALSE(p.contains(11));                          // neither energy nor GPU time moved
                expectInvariants(*f, id, usageStart.addingSeconds(round * 100 + call * 9));
            }
            gpu += 2'000'000;
        }
        m.provider.reset();
    }
}

TEST(SystemUsageProvider, GPUTimeOfAReusedPidIsNotCarriedOver) {
    Machine m;
    m.gpu.accelerator = true;
    m.process(10, 0, "/usr/bin/game");
    const auto id = Uuid::random();
    m.gpu.times = {{10, 1'000}};
    m.provider.fetch(usageStart, id);
    m.provider.fetch(usageStart.addingSeconds(9), id);
    m.process(10, 0, "/usr/bin/game", 1000, 1, 777);  // another process under the same pid
    m.gpu.times = {{10, 9'000'000}};
    const auto f = m.provider.fetch(usageStart.addingSeconds(18), id);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->processes.empty());
}

TEST(SystemUsageProvider, SystemProcessesAndOwners) {
    Machine m;
    m.scopes.applications = {{400, "firefox", "/usr/share/applications/firefox.desktop"},
                             {600, "org.example.App", std::nullopt}};
    m.scopes.responsible = {{400, 400}, {401, 400}, {600, 600}, {601, 600}};
    struct Case {
        std::int32_t pid;
        std::string path;
        std::uint32_t uid;
        bool isSystem;
        std::optional<std::string> bundleID, ownerPath, ownerBundleID;
    };
    const std::vector<Case> cases = {
        {50, "/usr/libexec/agent", 1000, true, {}, {}, {}},
        {51, "/usr/sbinx/tool", 1000, true, {}, {}, {}},
        {52, "/usr/lib/systemd/systemd-logind", 1000, true, {}, {}, {}},
        {53, "/opt/tool/bin/tool", 0, true, {}, {}, {}},
        {54, "/opt/tool/bin/tool", 999, true, {}, {}, {}},
        {55, "/opt/tool/bin/tool", 1000, false, {}, {}, {}},
        {58, "/opt/tool/bin/tool", 1001, true, {}, {}, {}}, // another user's
        {56, "/Applications/Example.app/Contents/MacOS/Example", 0, false, {}, {}, {}},
        {57, "/usr/libexec/x.app.bundle/helper", 0, false, {}, {}, {}},
        {400, "/usr/lib/firefox/firefox", 1000, false, "firefox", "/usr/share/applications/firefox.desktop", "firefox"},
        // A helper's owner is its application's desktop entry when the desktop names one.
        {401, "/usr/lib/firefox/firefox", 1000, false, {}, "/usr/share/applications/firefox.desktop", "firefox"},
        {600, "/usr/bin/app", 1000, false, "org.example.App", {}, {}},
        // Responsible process outside the scope of the system-path rule.
        {601, "/usr/libexec/app-helper", 0, false, {}, "/usr/bin/app", "org.example.App"},
    };
    for (const auto& c : cases) m.process(c.pid, 0, c.path, c.uid);
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);
    for (const auto& c : cases) m.run(c.pid, ms);
    const auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    ASSERT_TRUE(f);
    const auto p = byPID(*f);
    for (const auto& c : cases) {
        ASSERT_TRUE(p.contains(c.pid)) << c.pid;
        const auto& s = p.at(c.pid);
        EXPECT_EQ(s.path, c.path) << c.pid;
        EXPECT_EQ(s.isSystem, c.isSystem) << c.pid;
        EXPECT_EQ(s.bundleID, c.bundleID) << c.pid;
        EXPECT_EQ(s.ownerPath, c.ownerPath) << c.pid;
        EXPECT_EQ(s.ownerBundleID, c.ownerBundleID) << c.pid;
        EXPECT_EQ(s.ppid, 1) << c.pid;
    }

    // Without the process record: ppid 0, system only by path.
    m.table.processes[55].info.reset();
    m.table.processes[50].info.reset();
    m.table.processes[55].counters.startTicks = 1;  // another process: attribution read afresh
    m.table.processes[50].counters.startTicks = 1;
    m.table.processes[55].info.reset();
    m.provider.fetch(usageStart.addingSeconds(18), id);
    m.run(50, ms);
    m.run(55, ms);
    const auto g = byPID(*m.provider.fetch(usageStart.addingSeconds(27), id));
    EXPECT_EQ(g.at(50).ppid, 0);
    EXPECT_TRUE(g.at(50).isSystem);
    EXPECT_FALSE(g.at(55).isSystem);
}

// Started by root for the desktop's user: root's own processes and the
// user's are the user's, whatever their numbers; everyone else's are the
// system's. Every uid below 1000 used to count as the system.
TEST(SystemUsageProvider, TheAccountsTheProgramRunsForAreTheUsersWhateverTheirNumbers) {
    Machine m({0, 977});
    const struct {
        std::int32_t pid;
        std::uint32_t uid;
        bool isSystem;
    } cases[] = {{10, 0, false}, {11, 977, false}, {12, 976, true}, {13, 1000, true}, {14, 65534, true}};
    for (const auto& c : cases) m.process(c.pid, 0, "/opt/tool/bin/tool", c.uid);
    m.process(15, 0, "/usr/sbin/daemon", 0); // a system path stays the system's
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);
    for (const auto& c : cases) m.run(c.pid, ms);
    m.run(15, ms);
    const auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    ASSERT_TRUE(f);
    const auto p = byPID(*f);
    for (const auto& c : cases) {
        ASSERT_TRUE(p.contains(c.pid)) << c.pid;
        EXPECT_EQ(p.at(c.pid).isSystem, c.isSystem) << "uid " << c.uid;
    }
    EXPECT_TRUE(p.at(15).isSystem);
}

TEST(SystemUsageProvider, CoalitionRemainderGoesToTheLeaderAndKeepsTheSums) {
    Machine m;
    m.coalitions.present = true;
    // Twenty single-member groups whose counter is word 11 and equals their member's.
    for (int i = 0; i < 20; ++i) {
        const int pid = 100 + i;
        m.coalitions.membership[pid] = 5000 + i;
        m.coalitions.counters[pid] = 7'000 + i;
        CoalitionSource::UsageWords w{};
        w[11] = 7'000 + i;
        w[2] = 3'600'000'000'000;
        w[23] = 7;
        m.coalitions.usage[5000 + i] = w;
        m.process(pid, 7'000 + i, "/usr/bin/single" + std::to_string(i));
    }
    // An application group: leader 40 (its own responsible process) and child 41.
    m.scopes.responsible = {{40, 40}, {41, 40}};
    m.coalitions.membership[40] = m.coalitions.membership[41] = 900;
    m.process(40, 100 * ms, "/usr/bin/app");
    m.process(41, 100 * ms, "/usr/bin/app-helper");
    const auto setGroup = [&](std::uint64_t counter, std::uint64_t nonEmpty) {
        CoalitionSource::UsageWords w{};
        w[11] = counter;
        w[2] = nonEmpty;
        w[23] = 7;
        m.coalitions.usage[900] = w;
    };
    setGroup(500 * ms, 3'600'000'000'000);
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);

    // The group's first reading only lays its baseline (it is older than the interval).
    m.run(41, 20 * ms);
    setGroup(600 * ms, 3'600'000'000'000);
    auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->usage.coalitionMeasured);
    EXPECT_EQ(f->usage.coalitionRemainderNJ, 0u);

    // 100 ms of group time; live members account for 30 ms (an exited member had the rest).
    m.run(40, 10 * ms);
    m.run(41, 20 * ms);
    setGroup(700 * ms, 3'600'000'000'000);
    f = m.provider.fetch(usageStart.addingSeconds(18), id);
    ASSERT_TRUE(f);
    expectInvariants(*f, id, usageStart.addingSeconds(18));
    const auto p = byPID(*f);
    EXPECT_EQ(p.at(40).energyNJ, (10 + 70) * njPerCpuMs);
    EXPECT_EQ(p.at(41).energyNJ, 20 * njPerCpuMs);
    EXPECT_EQ(f->usage.coalitionRemainderNJ, 70 * njPerCpuMs);
    EXPECT_EQ(f->usage.activityNJ, 100 * njPerCpuMs);

    // A group counter that went down gives nothing; a member that did not run
    // can still be reported through the remainder.
    setGroup(100 * ms, 3'600'000'000'000);
    f = m.provider.fetch(usageStart.addingSeconds(27), id);
    EXPECT_TRUE(f->processes.empty());
    setGroup(150 * ms, 3'600'000'000'000);
    f = m.provider.fetch(usageStart.addingSeconds(36), id);
    expectInvariants(*f, id, usageStart.addingSeconds(36));
    EXPECT_EQ(byPID(*f).at(40).energyNJ, 50 * njPerCpuMs);
}

// A group the source forgot (its bound, a failed read) is asked for again
// through its members, and its remainder returns.
TEST(SystemUsageProvider, AGroupTheSourceForgotIsRegisteredAgain) {
    Machine m;
    m.coalitions.present = true;
    for (int i = 0; i < 20; ++i) {
        const int pid = 100 + i;
        m.coalitions.membership[pid] = 5000 + i;
        m.coalitions.counters[pid] = 7'000 + i;
        CoalitionSource::UsageWords w{};
        w[11] = 7'000 + i;
        w[2] = 3'600'000'000'000;
        w[23] = 7;
        m.coalitions.usage[5000 + i] = w;
        m.process(pid, 7'000 + i, "/usr/bin/single" + std::to_string(i));
    }
    m.scopes.responsible = {{40, 40}, {41, 40}};
    m.coalitions.membership[40] = m.coalitions.membership[41] = 900;
    m.process(40, 100 * ms, "/usr/bin/app");
    m.process(41, 100 * ms, "/usr/bin/app-helper");
    std::uint64_t counter = 500 * ms;
    const auto groupRuns = [&](std::uint64_t more) {
        counter += more;
        CoalitionSource::UsageWords w{};
        w[11] = counter;
        w[2] = 3'600'000'000'000;
        w[23] = 7;
        m.coalitions.usage[900] = w;
    };
    groupRuns(0);
    const auto id = Uuid::random();
    double at = 0;
    const auto fetch = [&] { return m.provider.fetch(usageStart.addingSeconds(at += 9), id); };
    fetch();
    fetch();
    m.coalitions.forgotten.insert(900);
    fetch(); // unreadable: nothing to give
    fetch(); // registered again: a new baseline
    m.run(40, 10 * ms);
    m.run(41, 20 * ms);
    groupRuns(100 * ms);
    const auto f = fetch();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->usage.coalitionRemainderNJ, 70 * njPerCpuMs);
}

TEST(SystemUsageProvider, SumsSaturateInsteadOfWrapping) {
    Machine m;
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 2;
    m.process(10, 0, "/usr/bin/a");
    m.process(11, 0, "/usr/bin/b");
    const auto id = Uuid::random();
    m.provider.fetch(usageStart, id);
    m.run(10, huge);
    m.run(11, huge);
    const auto f = m.provider.fetch(usageStart.addingSeconds(9), id);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->usage.activityNJ, std::numeric_limits<std::uint64_t>::max());
    for (const auto& p : f->processes) EXPECT_EQ(p.energyNJ, std::numeric_limits<std::uint64_t>::max());
}

TEST(CpuEnergyModel, CalibratedAgainstThePackageCounter) {
    FixturePackageEnergyMeter meter;
    CpuEnergyModel model(&meter);
    EXPECT_EQ(model.wattsPerCPU(), CpuEnergyModel::defaultWattsPerCPU);
    meter.joules = 1000;
    model.baseline();
    // Package power = 3 W idle + 6 W per busy CPU, over 10 s intervals.
    for (int i = 0; i < 12; ++i) {
        const double busy = 0.2 * (i % 6);
        *meter.joules += (3.0 + 6.0 * busy) * 10.0;
        model.observe(busy * 10.0, 10.0);
    }
    EXPECT_TRUE(model.calibrated());
    EXPECT_NEAR(model.wattsPerCPU(), 6.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(model.energyNJ(1'000'000'000)), 6e9, 1.0);

    // Without spread in the load the fit says nothing: the constant stays.
    CpuEnergyModel flat(&meter);
    flat.baseline();
    for (int i = 0; i < 12; ++i) {
        *meter.joules += 50;
        flat.observe(5.0, 10.0);
    }
    EXPECT_FALSE(flat.calibrated());
    EXPECT_EQ(flat.wattsPerCPU(), CpuEnergyModel::defaultWattsPerCPU);

    // Unreadable counter (root-only RAPL): the constant.
    FixturePackageEnergyMeter none;
    CpuEnergyModel blind(&none);
    blind.baseline();
    for (int i = 0; i < 12; ++i) blind.observe(i, 10.0);
    EXPECT_FALSE(blind.calibrated());
    EXPECT_EQ(blind.energyNJ(250'000'000), 1'000'000'000u);
}

TEST(NoProcessUsageProvider, EmptySamplesWithTheirIntervals) {
    NoProcessUsageProvider p;
    const auto id = Uuid::random();
    EXPECT_FALSE(p.fetch(usageStart, id));
    const auto f = p.fetch(usageStart.addingSeconds(9), id);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->interval, 9.0);
    EXPECT_EQ(f->usage.activityNJ, 0u);
    EXPECT_EQ(f->usage.coalitionRemainderNJ, 0u);
    EXPECT_FALSE(f->usage.coalitionMeasured);
    EXPECT_EQ(f->usage.snapshotID, id);
    EXPECT_TRUE(f->processes.empty());
    EXPECT_FALSE(p.fetch(usageStart.addingSeconds(9), id));
    EXPECT_TRUE(p.fetch(usageStart.addingSeconds(10), id));
    p.reset();
    EXPECT_FALSE(p.fetch(usageStart.addingSeconds(20), id));
}

TEST(EnergyCounterAvailability, Readings) {
    struct Case {
        std::optional<std::int32_t> value;
        bool available;
    };
    for (const auto& c : {Case{1, true}, Case{7, true}, Case{0, false}, Case{-1, false}, Case{std::nullopt, false}}) {
        std::string asked;
        EXPECT_EQ(EnergyCounterAvailability::isAvailable([&](std::string_view name) {
                      asked = std::string(name);
                      return c.value;
                  }),
                  c.available);
        EXPECT_EQ(asked, "kern.pervasive_energy");
    }
    EXPECT_EQ(EnergyCounterAvailability::readInt32("kern.pervasive_energy"), 1);  // this machine's /proc
    EXPECT_TRUE(EnergyCounterAvailability::isAvailable());
    EXPECT_FALSE(EnergyCounterAvailability::readInt32("kern.other"));
    // A /proc without the reader's own entry cannot be read.
    EXPECT_FALSE(EnergyCounterAvailability::readInt32("kern.pervasive_energy", std::string(VANTOREL_FIXTURES) + "/proc/desktop"));
}
