/*
 * Tests AppLiveness::isRunning, which decides whether an application runs. When it has non-empty
 * bundle identifiers, it looks them up in the session's applications, taken either from an
 * ApplicationScopes or from a list read beforehand. Otherwise it probes the pids one by one with a
 * ProcessProbe. The tests also check how often the session is read, and how LinuxProcessProbe's
 * null signal answers for real processes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/fixture/FixtureProcessProbe.h"
#include "core/platform/linux/LinuxProcessProbe.h"
#include "core/sensors/AppLiveness.h"

namespace vantorel {
namespace {

using Probe = ProcessProbe::Result;

// Counts the readings of the session's applications.
struct CountingScopes final : ApplicationScopes {
    // Holds the fixture applications; every call to runningApplications is counted before being
    // forwarded to it.
    FixtureApplicationScopes inner;
    int reads = 0;
    std::vector<RunningApplication> runningApplications() override {
        ++reads;
        return inner.runningApplications();
    }
    // Forwarded without counting; only session readings are counted.
    std::optional<std::int32_t> responsiblePID(std::int32_t pid) override { return inner.responsiblePID(pid); }
};

TEST(AppLiveness, Cases) {
    struct Case {
        const char* name;
        std::vector<std::string> bundleIDs;
        std::vector<std::int32_t> pids;
        bool running;
        std::vector<std::int32_t> probed; // pids expected to be signalled, in order
    };
    // In these cases, 500 is live and ours, 600 belongs to someone else, 700 and 701 are gone, and
    // 800 makes the probe fail. In the last-but-one case, -3 is skipped, 700 is probed and found
    // dead, and 500 ends the probing, so 600 is never probed.
    const Case cases[] = {
        {"a running application", {"org.example.Editor"}, {}, true, {}},
        {"the second identifier runs", {"org.example.Gone", "org.example.Editor"}, {}, true, {}},
        {"identifiers decide, pids unlooked at", {"org.example.Gone"}, {500}, false, {}},
        {"empty identifiers are skipped", {"", "org.example.Editor"}, {}, true, {}},
        {"only empty identifiers: the pids decide", {"", ""}, {500}, true, {500}},
        {"no identifiers: a live pid of ours", {}, {500}, true, {500}},
        {"someone else's process counts as running", {}, {600}, true, {600}},
        {"pids that no longer exist", {}, {700, 701}, false, {700, 701}},
        {"a failing probe is not running", {}, {800}, false, {800}},
        {"0 and negative pids are never probed", {}, {0, -1, -500}, false, {}},
        {"the first live pid ends the probing", {}, {-3, 700, 500, 600}, true, {700, 500}},
        {"nothing at all", {}, {}, false, {}},
    };
    for (const auto& c : cases) {
        CountingScopes scopes;
        // Pid 500 is the Editor with a desktop file path; pid 510 has neither an identifier nor a
        // path.
        scopes.inner.applications = {{500, "org.example.Editor", "/usr/share/applications/org.example.Editor.desktop"},
                                     {510, std::nullopt, std::nullopt}};
        FixtureProcessProbe probe;
        // Pids not listed here, such as 700 and 701, are expected to count as not running.
        probe.processes = {{500, Probe::delivered}, {600, Probe::notPermitted}, {800, Probe::failed}};
        EXPECT_EQ(AppLiveness::isRunning(c.bundleIDs, c.pids, scopes, probe), c.running) << c.name;
        EXPECT_EQ(probe.probed, c.probed) << c.name;
        // The same answers against one reading taken beforehand.
        FixtureProcessProbe again;
        again.processes = probe.processes;
        // The overload that takes the application list must give the same answer and probe the
        // same pids, without reading the session.
        EXPECT_EQ(AppLiveness::isRunning(c.bundleIDs, c.pids, scopes.inner.applications, again), c.running) << c.name;
        EXPECT_EQ(again.probed, c.probed) << c.name;
        // The session is read once at most, and only when an identifier decides.
        bool anyID = false;
        for (const auto& id : c.bundleIDs) anyID = anyID || !id.empty();
        // A case whose identifiers are all empty, such as {"", ""}, must not read the session at
        // all.
        EXPECT_EQ(scopes.reads, anyID ? 1 : 0) << c.name;
    }
}

TEST(LinuxProcessProbe, NullSignalTellsWhetherAProcessExists) {
    LinuxProcessProbe probe;
    EXPECT_EQ(probe.sendNullSignal(static_cast<std::int32_t>(::getpid())), Probe::delivered);
    // A child that has been reaped no longer exists.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    // Reaping the child releases its pid, so it no longer names any process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(probe.sendNullSignal(child), Probe::noSuchProcess);
    // Group addresses are refused without signalling anyone.
    EXPECT_EQ(probe.sendNullSignal(0), Probe::failed);
    EXPECT_EQ(probe.sendNullSignal(-1), Probe::failed);
    // pid 1 runs; when it is someone else's, the kernel refuses us for lack of permission.
    struct stat st {};
    ASSERT_EQ(::stat("/proc/1", &st), 0);
    // Root, or a user who owns pid 1, can signal it; anyone else gets notPermitted.
    const bool ours = ::geteuid() == 0 || st.st_uid == ::geteuid();
    EXPECT_EQ(probe.sendNullSignal(1), ours ? Probe::delivered : Probe::notPermitted);
}

TEST(AppLiveness, ByBundlePath) {
    CountingScopes scopes;
    // 510 has a bundle identifier but no path, so only the first entry can match by path.
    scopes.inner.applications = {{500, "org.example.Editor", "/usr/share/applications/org.example.Editor.desktop"},
                                 {510, "org.example.Bare", std::nullopt}};
    struct Case {
        const char* name;
        std::string path;
        bool running;
    };
    const Case cases[] = {
        {"the exact path", "/usr/share/applications/org.example.Editor.desktop", true},
        {"another path to the same name", "/home/u/.local/share/applications/org.example.Editor.desktop", false},
        {"a prefix", "/usr/share/applications/org.example.Editor", false},
        {"a case change", "/usr/share/applications/org.example.editor.desktop", false},
        {"empty never matches an application without a path", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppLiveness::isRunning(c.path, scopes), c.running) << c.name;
        EXPECT_EQ(AppLiveness::isRunning(c.path, scopes.inner.applications), c.running) << c.name;
    }
    // Five cases give five readings: each call with the scopes reads once, and the list overload
    // reads none.
    EXPECT_EQ(scopes.reads, static_cast<int>(std::size(cases))); // one reading per question
}

} // namespace
} // namespace vantorel
