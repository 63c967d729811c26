#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LocalHttpServer.h"
#include "core/analytics/CrashReporter.h"
#include "core/analytics/CurlHttpTransport.h"
#include "core/support/Json.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpServer;

// Each step runs in a fresh process of this program (spawned, so it starts
// clean, with no lock held by this process's threads): a reporter, once
// started, stays for the life of its process, and this test process must
// keep the sanitizers' own handlers. The step is named by the environment.
constexpr const char* stepVariable = "CRASH_TEST_STEP";
constexpr const char* dirVariable = "CRASH_TEST_DIR";
constexpr const char* urlVariable = "CRASH_TEST_URL";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(CrashReporterChild, Step) {
    const std::string step = variable(stepVariable);
    if (step.empty()) GTEST_SKIP() << "runs only as a step of the crash tests";
    const bool testRun = step == "dropping";
    CrashReporter::setTestRun(testRun);
    CrashReporter::configure({variable(urlVariable), variable(dirVariable), std::make_shared<CurlHttpTransport>()});
    if (step == "crash") {
        CrashReporter::start(true);
        CrashReporter::waitForSending();
        std::abort();
    }
    CrashReporter::start(step != "off");
    CrashReporter::waitForSending();
    ::_exit(0);
}

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        CrashReporter::setTestRun(true); // this runner's own reports would be dropped
        dir = fs::temp_directory_path() / ("vantorel-crash-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The step's exit status as waitpid reports it.
    int step(const std::string& name, const std::optional<std::string>& url = std::nullopt) {
        std::vector<std::string> environment;
        // The step runs whole, whichever shard its parent is.
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("GTEST_", 0) != 0) environment.emplace_back(*e);
        environment.push_back(std::string(stepVariable) + "=" + name);
        environment.push_back(std::string(dirVariable) + "=" + dir.string());
        environment.push_back(std::string(urlVariable) + "=" + (url ? *url : server.url("/crash")));
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=CrashReporterChild.Step";
        char* argv[] = {program.data(), filter.data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    std::vector<fs::path> reports() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".report") found.push_back(e.path());
        return found;
    }

    int crashOnce() { return step("crash"); }

    fs::path dir;
    LocalHttpServer server;
};

TEST_F(CrashReporterTest, ACrashLeavesOneReportSentAtTheNextStartOnlyWhileAnalyticsIsOn) {
    const int crashed = crashOnce();
    ASSERT_TRUE(WIFSIGNALED(crashed)); // the handler ends the process as the signal would
    EXPECT_EQ(WTERMSIG(crashed), SIGABRT);
    ASSERT_EQ(reports().size(), 1U);

    EXPECT_EQ(step("off"), 0);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(reports().size(), 1U);

    EXPECT_EQ(step("on"), 0);
    ASSERT_TRUE(server.waitForBodies(1));
    const auto report = Json::parse(server.bodies().at(0));
    EXPECT_EQ(report.at("signal"), SIGABRT);
    EXPECT_EQ(report.at("environment"), "production");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(server.bodies().size(), 1U);
}

TEST_F(CrashReporterTest, WithoutAnEndpointNothingIsRecorded) {
    const int crashed = step("crash", std::string());
    EXPECT_TRUE(WIFSIGNALED(crashed));
    EXPECT_TRUE(reports().empty());
}

TEST_F(CrashReporterTest, ATestRunDropsTheReportInsteadOfSendingIt) {
    ASSERT_TRUE(WIFSIGNALED(crashOnce()));
    ASSERT_EQ(reports().size(), 1U);
    EXPECT_FALSE(CrashReporter::beforeSend());
    EXPECT_EQ(step("dropping"), 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CrashReporterTest, AServiceThatDoesNotTakeTheReportLeavesItForLater) {
    ASSERT_TRUE(WIFSIGNALED(crashOnce()));
    EXPECT_EQ(step("on", "http://127.0.0.1:1/crash"), 0);
    EXPECT_EQ(reports().size(), 1U);
}

} // namespace
} // namespace vantorel
