/*
 * Tests for AppTerminationService, which quits applications by identifier and signals sampled
 * processes through a FixtureWorkspace that records every effect. Each test builds a fresh
 * TerminationFixture, calls terminate or forceTerminate, and then checks the returned SignalResult
 * against the workspace's terminated, forced and signalled lists. A sampled process is a pid
 * paired with a start tick. The tests expect it to be acted on only while that pair still matches
 * a live process or an application's process. A protected identifier, or the service's own pid,
 * makes the service refuse before any effect.
 */
#include <gtest/gtest.h>

#include "core/alerts/AppTerminationService.h"
#include "core/platform/fixture/FixtureWorkspace.h"

namespace vantorel {
namespace {

// Passed to the service as its own pid. The fixture gives this pid to the service's own
// application, so a request that reaches it must be refused.
constexpr std::int32_t ownPID = 4242;

// The Editor application owns pids 500 and 502, while pids 501 and 503 are live processes outside
// any application. A pid only matches when its start tick is equal too.
struct TerminationFixture {
    FixtureWorkspace workspace;
    AppTerminationService service{workspace, ownPID};
    TerminationFixture() {
        workspace.applications = {{"org.example.Editor", "Editor", {{500, 1}, {502, 3}}},
                                  {"io.vantorel.Vantorel", "Vantorel", {{ownPID, 9}}}};
        workspace.liveProcesses = {{501, 2}, {503, 4}, {ownPID, 9}};
    }
};

// Protection is checked without regard to case, and one protected identifier among others protects
// the whole list. A warning is wanted only when no identifier is non-empty, either because the
// list is empty or because every entry is an empty string.
TEST(AppTerminationService, ProtectionAndWarning) {
    const struct {
        std::vector<std::string> ids;
        bool isProtected;
        bool needsWarning;
    } cases[] = {
        {{"com.apple.finder"}, true, false},
        {{"COM.APPLE.DOCK"}, true, false},
        {{"com.apple.windowserver"}, true, false},
        {{"org.example.Editor", "com.apple.controlcenter"}, true, false},
        {{"org.example.Editor"}, false, false},
        {{}, false, true},
        {{"", ""}, false, true},
        {{"", "org.example.Editor"}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppTerminationService::isProtected(c.ids), c.isProtected) << ::testing::PrintToString(c.ids);
        EXPECT_EQ(AppTerminationService::needsWarning(c.ids), c.needsWarning) << ::testing::PrintToString(c.ids);
    }
}

TEST(AppTerminationService, PoliteQuitAsksTheApplicationAndLeavesOtherProcessesAlone) {
    TerminationFixture f;
    // The application is reached by its identifier, so the sampled pid 501 is not signalled. The
    // identifier is listed twice but the application is asked to quit once.
    EXPECT_EQ(f.service.terminate({"org.example.Editor", "org.example.Editor"}, {{501, 2}}), SignalResult::sent);
    EXPECT_EQ(f.workspace.terminated, std::vector<std::string>{"org.example.Editor"}) << "duplicates act once";
    EXPECT_TRUE(f.workspace.signalled.empty());
}

TEST(AppTerminationService, PoliteQuitFallsBackToTheSampledProcesses) {
    TerminationFixture f;
    // The identifier names no application, so the sampled list is used. Pid 500 with tick 1 is the
    // Editor's, so the application is quit rather than signalled. Pid 501 is signalled with false,
    // meaning not forced. Pids 0 and -3 are skipped, and so is the service's own pid.
    EXPECT_EQ(f.service.terminate({"org.example.Gone"}, {{500, 1}, {501, 2}, {0, 0}, {-3, 0}, {ownPID, 9}}),
              SignalResult::sent);
    EXPECT_EQ(f.workspace.terminated, std::vector<std::string>{"org.example.Editor"}) << "pid 500 is an application";
    EXPECT_EQ(f.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{501, false}}));

    TerminationFixture gone;
    // Pid 777 is not live, and pid 501 with tick 99 fails the tick match. Both report gone rather
    // than sent.
    EXPECT_EQ(gone.service.terminate({}, {{777, 5}}), SignalResult::gone) << "a bare process that no longer exists";
    EXPECT_EQ(gone.service.terminate({}, {{501, 99}}), SignalResult::gone) << "the pid now names another process";
    EXPECT_EQ(gone.service.terminate({"io.vantorel.Vantorel"}, {{ownPID, 9}}), SignalResult::refused)
        << "only our own process";
    EXPECT_TRUE(gone.workspace.terminated.empty());
    EXPECT_TRUE(gone.workspace.signalled.empty());
}

TEST(AppTerminationService, ForcedQuitHandlesTheApplicationOnceThenTheRest) {
    TerminationFixture f;
    // Pid 500 appears twice and also maps to the Editor, yet the Editor is forced once. The
    // remaining pid 501 is signalled with true, meaning forced.
    EXPECT_EQ(f.service.forceTerminate({"org.example.Editor"}, {{500, 1}, {501, 2}, {500, 1}}), SignalResult::sent);
    EXPECT_EQ(f.workspace.forced, std::vector<std::string>{"org.example.Editor"});
    EXPECT_EQ(f.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{501, true}}));
}

TEST(AppTerminationService, AProtectedIdentifierRefusesTheWholeRequest) {
    TerminationFixture f;
    // A protected identifier refuses the whole request, so the harmless Editor and pid 501 are
    // untouched in both modes.
    EXPECT_EQ(f.service.terminate({"org.example.Editor", "com.apple.Finder"}, {{501, 2}}), SignalResult::refused);
    EXPECT_EQ(f.service.forceTerminate({"org.example.Editor", "com.apple.Finder"}, {{501, 2}}),
              SignalResult::refused);
    EXPECT_TRUE(f.workspace.terminated.empty());
    EXPECT_TRUE(f.workspace.forced.empty());
    EXPECT_TRUE(f.workspace.signalled.empty());
}

TEST(AppTerminationService, AReusedPidReachesNoApplication) {
    // pid 500 now runs the editor started at tick 1; the sample saw another process.
    for (const bool force : {false, true}) {
        TerminationFixture f;
        const std::vector<ProcessIdentity> sampled{{500, 7}};
        // Pid 500 is live with tick 1, so a sample taken at tick 7 must reach neither the Editor
        // nor the pid.
        EXPECT_EQ(force ? f.service.forceTerminate({}, sampled) : f.service.terminate({}, sampled), SignalResult::gone);
        EXPECT_TRUE(f.workspace.terminated.empty());
        EXPECT_TRUE(f.workspace.forced.empty());
        EXPECT_TRUE(f.workspace.signalled.empty());
    }
}

// A quit the workspace refuses is reported as refused, not as done, and a
// refusal outranks processes that are gone; one signal sent is a quit sent.
TEST(AppTerminationService, ARefusedQuitIsNotReportedAsDone) {
    // The expected result is shared by both modes; each case runs once politely and once forced.
    // In the fixture, Root (pid 600) refuses to quit and pid 610 with tick 4 refuses its signal.
    const struct {
        const char* name;
        std::vector<std::string> bundleIDs;
        std::vector<ProcessIdentity> pids;
        SignalResult polite;
    } cases[] = {
        {"the application's every process refused", {"org.example.Root"}, {}, SignalResult::refused},
        {"refused, then falls back to a pid that is gone", {"org.example.Root"}, {{777, 5}}, SignalResult::refused},
        {"a bare process of another user", {}, {{610, 4}}, SignalResult::refused},
        {"one refused, one gone", {}, {{610, 4}, {777, 5}}, SignalResult::refused},
        {"one refused, one signalled", {}, {{610, 4}, {501, 2}}, SignalResult::sent},
        {"refused application, its helper signalled", {"org.example.Root"}, {{501, 2}}, SignalResult::sent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool force : {false, true}) {
            TerminationFixture f;
            // Added per run, because each run builds a fresh fixture.
            f.workspace.applications.push_back({"org.example.Root", "Root", {{600, 3}}});
            f.workspace.refusedApplications = {"org.example.Root"};
            f.workspace.refusedProcesses = {{610, 4}};
            EXPECT_EQ(force ? f.service.forceTerminate(c.bundleIDs, c.pids) : f.service.terminate(c.bundleIDs, c.pids),
                      c.polite);
        }
    }
}

} // namespace
} // namespace vantorel
