#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/analytics/HttpTransport.h"

namespace vantorel {

// Records a fatal signal's report on disk from the signal handler, and sends
// reports left by an earlier run when started. Once started it stays active
// until the process ends. A report names the program's version, its build
// and the executable's build id. The handler runs on the alternate signal
// stack of the crashing thread, which every thread started through
// ProgramThread has, so a stack overflow is reported too.
struct CrashReporter {
    struct Options {
        std::string endpoint; // empty: not configured, nothing is recorded or sent
        std::filesystem::path reportDirectory;
        std::shared_ptr<HttpTransport> transport;
        std::string environment = "production";
        bool debug = false;
        double requestTimeoutSeconds = 10;
        std::string version; // the program's version, "0.1.0"
        std::string build;   // the build it came from (the commit), when known
    };

    // Set once by the shell before the first start.
    static void configure(Options options);
    // Does nothing when not enabled or not configured; otherwise installs the
    // handlers (once per process) and sends the stored reports in the
    // background. Safe to call again.
    static void start(bool isEnabled);

    // The test harness marks its runs: every report is then dropped, never sent.
    static void setTestRun(bool isTestRun);
    // The filter every report passes before it is sent.
    static bool beforeSend();

    // Waits for the background sending to finish (tests, shutdown).
    static void waitForSending();

    // The running executable's GNU build id in hex; empty when it has none.
    static std::string programBuildID();
};

} // namespace vantorel
