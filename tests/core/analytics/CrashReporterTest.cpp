#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LocalHttpServer.h"
#include "core/analytics/CrashReporter.h"
#include "core/analytics/CurlHttpTransport.h"
#include "core/support/FileRead.h"
#include "core/support/Json.h"
#include "core/support/Scheduler.h"
#include "core/support/SerialQueue.h"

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

constexpr const char* kVersion = "9.8.7-test";
constexpr const char* kBuild = "1a2b3c4";

// Recurses until the thread's stack runs out; the volatile frame keeps every
// level, and the use of the callee's result keeps the calls, from being
// folded away.
volatile int recursionLimit = 1 << 30;
int overflow(int depth) {
    volatile char frame[1024];
    frame[static_cast<unsigned>(depth) % sizeof frame] = static_cast<char>(depth);
    if (depth >= recursionLimit) return 0;
    return overflow(depth + 1) + frame[0];
}

TEST(CrashReporterChild, Step) {
    const std::string step = variable(stepVariable);
    if (step.empty()) GTEST_SKIP() << "runs only as a step of the crash tests";
    const bool testRun = step == "dropping";
    CrashReporter::setTestRun(testRun);
    CrashReporter::configure({.endpoint = variable(urlVariable),
                              .reportDirectory = variable(dirVariable),
                              .transport = std::make_shared<CurlHttpTransport>(),
                              .version = kVersion,
                              .build = kBuild});
    if (step == "crash") {
        CrashReporter::start(true);
        CrashReporter::waitForSending();
        std::abort();
    }
    if (step == "overflow") {
        CrashReporter::start(true);
        CrashReporter::waitForSending();
        // The timer thread has a stack of its own for handlers too...
        ThreadScheduler scheduler;
        std::promise<bool> timerThreadHasOne;
        auto task = scheduler.after(Duration::zero(), [&] {
            stack_t current{};
            timerThreadHasOne.set_value(::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE));
        });
        if (!timerThreadHasOne.get_future().get()) ::_exit(3);
        // ...and a queue's worker survives its own overflow long enough to report it.
        SerialQueue worker("vantorel.overflow");
        worker.sync([] { overflow(0); });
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
            if (std::string_view(*e).rfind("GTEST_", 0) != 0 && std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0)
                environment.emplace_back(*e);
        environment.push_back(std::string(stepVariable) + "=" + name);
        environment.push_back(std::string(dirVariable) + "=" + dir.string());
        environment.push_back(std::string(urlVariable) + "=" + (url ? *url : server.url("/crash")));
        // AddressSanitizer gives each thread an alternate stack of its own;
        // without it the step shows whether the program gives one.
        const std::string asan = variable("ASAN_OPTIONS");
        environment.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "use_sigaltstack=0");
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
    EXPECT_EQ(report.at("version"), kVersion);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(server.bodies().size(), 1U);
}

// The kernel delivers the fault of an overflowed stack only onto an
// alternate signal stack, and each thread needs its own: a worker thread of
// the program overflows its stack and still leaves a report that names the
// program's version, build and build id.
TEST_F(CrashReporterTest, AStackOverflowOnAWorkerThreadLeavesAReportNamingTheVersion) {
    const int crashed = step("overflow");
    ASSERT_FALSE(WIFEXITED(crashed) && WEXITSTATUS(crashed) == 3) << "the timer thread has no alternate signal stack";
    ASSERT_TRUE(WIFSIGNALED(crashed));
    EXPECT_EQ(WTERMSIG(crashed), SIGSEGV);
    const auto found = reports();
    ASSERT_EQ(found.size(), 1U);
    const auto text = readFileCapped(found[0], 64 * 1024);
    ASSERT_TRUE(text);
    const auto report = Json::parse(*text);
    EXPECT_EQ(report.at("signal"), SIGSEGV);
    EXPECT_EQ(report.at("version"), kVersion);
    EXPECT_EQ(report.at("build"), kBuild);
    EXPECT_EQ(report.at("buildID"), CrashReporter::programBuildID()) << "the same executable";
    EXPECT_GE(report.at("buildID").get<std::string>().size(), 16U);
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
