#include <gtest/gtest.h>

#include "core/alerts/AppTerminationService.h"
#include "core/platform/fixture/FixtureWorkspace.h"

namespace vantorel {
namespace {

constexpr std::int32_t ownPID = 4242;

struct TerminationFixture {
    FixtureWorkspace workspace;
    AppTerminationService service{workspace, ownPID};
    TerminationFixture() {
        workspace.applications = {{"org.example.Editor", "Editor", {{500, 1}, {502, 3}}},
                                  {"io.vantorel.Vantorel", "Vantorel", {{ownPID, 9}}}};
        workspace.liveProcesses = {{501, 2}, {503, 4}, {ownPID, 9}};
    }
};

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
        EXPECT_EQ(AppTerminationService::isProtected(c.ids), c.isProtected) << testing::PrintToString(c.ids);
        EXPECT_EQ(AppTerminationService::needsWarning(c.ids), c.needsWarning) << testing::PrintToString(c.ids);
    }
}

TEST(AppTerminationService, PoliteQuitAsksTheApplicationAndLeavesOtherProcessesAlone) {
    TerminationFixture f;
    EXPECT_TRUE(f.service.terminate({"org.example.Editor", "org.example.Editor"}, {{501, 2}}));
    EXPECT_EQ(f.workspace.terminated, std::vector<std::string>{"org.example.Editor"}) << "duplicates act once";
    EXPECT_TRUE(f.workspace.signalled.empty());
}

TEST(AppTerminationService, PoliteQuitFallsBackToTheSampledProcesses) {
    TerminationFixture f;
    EXPECT_TRUE(f.service.terminate({"org.example.Gone"}, {{500, 1}, {501, 2}, {0, 0}, {-3, 0}, {ownPID, 9}}));
    EXPECT_EQ(f.workspace.terminated, std::vector<std::string>{"org.example.Editor"}) << "pid 500 is an application";
    EXPECT_EQ(f.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{501, false}}));

    TerminationFixture gone;
    EXPECT_FALSE(gone.service.terminate({}, {{777, 5}})) << "a bare process that no longer exists";
    EXPECT_FALSE(gone.service.terminate({}, {{501, 99}})) << "the pid now names another process";
    EXPECT_FALSE(gone.service.terminate({"io.vantorel.Vantorel"}, {{ownPID, 9}})) << "only our own process";
    EXPECT_TRUE(gone.workspace.terminated.empty());
    EXPECT_TRUE(gone.workspace.signalled.empty());
}

TEST(AppTerminationService, ForcedQuitHandlesTheApplicationOnceThenTheRest) {
    TerminationFixture f;
    EXPECT_TRUE(f.service.forceTerminate({"org.example.Editor"}, {{500, 1}, {501, 2}, {500, 1}}));
    EXPECT_EQ(f.workspace.forced, std::vector<std::string>{"org.example.Editor"});
    EXPECT_EQ(f.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{501, true}}));
}

TEST(AppTerminationService, AProtectedIdentifierRefusesTheWholeRequest) {
    TerminationFixture f;
    EXPECT_FALSE(f.service.terminate({"org.example.Editor", "com.apple.Finder"}, {{501, 2}}));
    EXPECT_FALSE(f.service.forceTerminate({"org.example.Editor", "com.apple.Finder"}, {{501, 2}}));
    EXPECT_TRUE(f.workspace.terminated.empty());
    EXPECT_TRUE(f.workspace.forced.empty());
    EXPECT_TRUE(f.workspace.signalled.empty());
}

TEST(AppTerminationService, AReusedPidReachesNoApplication) {
    // pid 500 now runs the editor started at tick 1; the sample saw another process.
    for (const bool force : {false, true}) {
        TerminationFixture f;
        const std::vector<ProcessIdentity> sampled{{500, 7}};
        EXPECT_FALSE(force ? f.service.forceTerminate({}, sampled) : f.service.terminate({}, sampled));
        EXPECT_TRUE(f.workspace.terminated.empty());
        EXPECT_TRUE(f.workspace.forced.empty());
        EXPECT_TRUE(f.workspace.signalled.empty());
    }
}

} // namespace
} // namespace vantorel
