// Which processes quitting an application ends, on real processes in a real
// cgroup standing for the application's scope.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/alerts/AppTerminationService.h"
#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/platform/linux/LinuxWorkspace.h"
#include "support/RealProcess.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// What one case starts in the scope: the application's main process, the
// processes that are its own, and those that only share its scope.
struct Tree {
    pid_t main = -1;
    // Must equal exactly the set of pids the workspace lists for the application, and each of them
    // must end after the quit.
    std::set<pid_t> own;
    // Processes that share the scope but must still be running after the quit.
    std::set<pid_t> others;
};

struct Case {
    const char* name;
    const char* needs; // a program the case cannot do without
    // Returns nullopt when an expected process never shows up; the loop then fails the case with
    // an assertion.
    std::function<std::optional<Tree>(const TestScope&, const std::filesystem::path& dir)> start;
};

// The one child of `parent` in the scope, once it is there.
std::optional<pid_t> onlyChild(const TestScope& scope, pid_t parent) {
    std::optional<pid_t> child;
    waitFor([&] {
        const auto children = scope.childrenOf(parent);
        // The child is recorded only when the parent has exactly one child, so a parent that has
        // two never yields one.
        if (children.size() == 1) child = *children.begin();
        return child.has_value();
    });
    return child;
}

// The python3 interpreter itself: the first python3 on PATH may be a
// launcher (a version manager's shim) that forks helpers on its way to it.
std::string pythonInterpreter() {
    const std::string onPath = findProgram("python3");
    // An empty result makes the loop report python3 as missing, because that case needs python3.
    if (onPath.empty()) return {};
    std::string command = "'" + onPath + "' -c 'import sys; print(sys.executable)'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // Falls back to the PATH entry when the reported path cannot be executed, for example when the
    // command printed nothing.
    return ::access(out.c_str(), X_OK) == 0 ? out : onPath;
}

TEST(OwnProcesses, QuittingEndsTheApplicationsProcessesAndNothingElseInItsScope) {
    const std::string python = pythonInterpreter();
    const Case cases[] = {
        {"a wrapper script and the program it starts", "sh",
         [](const TestScope& scope, const std::filesystem::path& dir) -> std::optional<Tree> {
             const auto script = dir / "wrapper.sh";
             // Because the echo comes after the sleep, sh cannot replace itself with sleep. sh
             // therefore stays the parent, and sleep is its only child.
             std::ofstream(script) << "#!/bin/sh\n/bin/sleep 600\necho done\n";
             Tree t;
             t.main = scope.start({"/bin/sh", script.string()});
             const auto program = onlyChild(scope, t.main);
             if (!program) return std::nullopt;
             t.own = {t.main, *program};
             return t;
         }},
        {"a python3 application with its worker, beside another python3 program", "python3",
         [&python](const TestScope& scope, const std::filesystem::path&) -> std::optional<Tree> {
             Tree t;
             t.main = scope.start({python, "-c",
                                   "import subprocess, sys, time\n"
                                   "subprocess.Popen([sys.executable, '-c', 'import time; time.sleep(600)'])\n"
                                   "time.sleep(600)\n"});
             // Started directly into the scope rather than by the main process, so it shares the
             // scope without being the application's own process.
             const pid_t other = scope.start({python, "-c", "import time; time.sleep(600)"});
             const auto worker = onlyChild(scope, t.main);
             // Waits until the unrelated program is a scope member, so it is already there when
             // the workspace reads the scope.
             if (!worker || !waitFor([&] { return scope.members().count(other) > 0; })) return std::nullopt;
             t.own = {t.main, *worker};
             t.others = {other};
             return t;
         }},
        {"a terminal and the program run in the shell it started", "setsid",
         [](const TestScope& scope, const std::filesystem::path&) -> std::optional<Tree> {
             // The shell's session is its own, as a terminal's shells are.
             Tree t;
             // setsid gives sleep a session of its own. The trailing ":" keeps sh from simply
             // becoming the last command, so sh stays alive as its parent.
             t.main = scope.start({"/bin/sh", "-c", "setsid /bin/sleep 600 & wait; :"});
             const auto program = onlyChild(scope, t.main);
             if (!program ||
                 !waitFor([&] { return procState(*program) && procState(*program)->session == *program; }))
                 return std::nullopt;
             // Only the shell is expected as the application's; the program in its own session is
             // expected to survive.
             t.own = {t.main};
             t.others = {*program};
             return t;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing program counts as a failure of that case, not a skip, and the loop moves on to
        // the next case.
        if (findProgram(c.needs).empty()) {
            ADD_FAILURE() << c.needs << " is missing: scripts/install-deps.sh installs it";
            continue;
        }
        TestScope scope;
        if (!scope.ok()) GTEST_SKIP() << "real application scopes cannot be made here: " << scope.why;
        char tmpl[] = "/tmp/vantorel-own-XXXXXX";
        // mkdtemp fills in the XXXXXX in tmpl in place, so each case gets a new, empty directory.
        const std::filesystem::path dir = ::mkdtemp(tmpl);
        const auto tree = c.start(scope, dir);
        ASSERT_TRUE(tree) << "the processes did not all start";

        FixtureApplicationScopes applications;
        // Only the main pid is registered for the application; the workspace has to find the rest
        // through the scope.
        applications.applications = {{tree->main, "org.example.App", std::nullopt}};
        // Reads the real /proc and the test scope's cgroup root, limited to processes of the
        // current user.
        LinuxWorkspace workspace("/proc", scope.root(), {::getuid()}, applications);
        const auto apps = workspace.runningApplications();
        ASSERT_EQ(apps.size(), 1u);
        std::set<pid_t> chosen;
        for (const auto& p : apps[0].processes) chosen.insert(p.pid);
        EXPECT_EQ(chosen, tree->own);
        EXPECT_EQ(apps[0].processes.front().pid, tree->main) << "the main process first";

        AppTerminationService termination(workspace, ::getpid());
        // Passes the bundle identifier registered above and expects the signal to be reported as
        // sent.
        EXPECT_EQ(termination.terminate({"org.example.App"}, {}), SignalResult::sent);
        for (const auto pid : tree->own) EXPECT_TRUE(endsWithin(pid)) << "own process " << pid << " still runs";
        // Checked right after the waits for the own processes, so the others had the same time in
        // which they could have been ended.
        for (const auto pid : tree->others) EXPECT_TRUE(running(pid)) << "process " << pid << " was ended";
        std::filesystem::remove_all(dir);
    }
}

} // namespace
} // namespace vantorel
