#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "LocalHttpServer.h"
#include "core/analytics/CrashReporter.h"
#include "core/analytics/PosixHttpTransport.h"
#include "core/support/Json.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpServer;

// Every step runs in a child process of its own: a reporter, once started,
// stays for the life of its process, and this test process must keep the
// sanitizers' own handlers.
class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        CrashReporter::setTestRun(true); // this runner's own reports would be dropped
        dir = fs::temp_directory_path() / ("vantorel-crash-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The child's exit status as waitpid reports it.
    int inChild(bool testRun, const std::function<void()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            CrashReporter::setTestRun(testRun);
            CrashReporter::configure({server.url("/crash"), dir, std::make_shared<PosixHttpTransport>()});
            body();
            CrashReporter::waitForSending();
            ::_exit(0);
        }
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

    int crashOnce() {
        return inChild(false, [] {
            CrashReporter::start(true);
            CrashReporter::waitForSending();
            std::abort();
        });
    }

    fs::path dir;
    LocalHttpServer server;
};

TEST_F(CrashReporterTest, ACrashLeavesOneReportSentAtTheNextStartOnlyWhileAnalyticsIsOn) {
    const int crashed = crashOnce();
    ASSERT_TRUE(WIFSIGNALED(crashed)); // the handler ends the process as the signal would
    EXPECT_EQ(WTERMSIG(crashed), SIGABRT);
    ASSERT_EQ(reports().size(), 1U);

    EXPECT_EQ(inChild(false, [] { CrashReporter::start(false); }), 0);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(reports().size(), 1U);

    EXPECT_EQ(inChild(false, [] { CrashReporter::start(true); }), 0);
    ASSERT_TRUE(server.waitForBodies(1));
    const auto report = Json::parse(server.bodies().at(0));
    EXPECT_EQ(report.at("signal"), SIGABRT);
    EXPECT_EQ(report.at("environment"), "production");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(server.bodies().size(), 1U);
}

TEST_F(CrashReporterTest, WithoutAnEndpointNothingIsRecorded) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        CrashReporter::configure({"", dir, std::make_shared<PosixHttpTransport>()});
        CrashReporter::start(true);
        ::signal(SIGABRT, SIG_DFL);
        std::abort();
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(reports().empty());
}

TEST_F(CrashReporterTest, ATestRunDropsTheReportInsteadOfSendingIt) {
    ASSERT_TRUE(WIFSIGNALED(crashOnce()));
    ASSERT_EQ(reports().size(), 1U);
    EXPECT_FALSE(CrashReporter::beforeSend());
    EXPECT_EQ(inChild(true, [] { CrashReporter::start(true); }), 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CrashReporterTest, AServiceThatDoesNotTakeTheReportLeavesItForLater) {
    ASSERT_TRUE(WIFSIGNALED(crashOnce()));
    const pid_t pid = ::fork();
    if (pid == 0) {
        CrashReporter::setTestRun(false);
        CrashReporter::configure({"http://127.0.0.1:1/crash", dir, std::make_shared<PosixHttpTransport>()});
        CrashReporter::start(true);
        CrashReporter::waitForSending();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reports().size(), 1U);
}

} // namespace
} // namespace vantorel
