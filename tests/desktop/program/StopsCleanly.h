// The end every run of the real program owes: SIGTERM, then a clean exit.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/ScriptedProgram.h"

namespace vantorel::scripted {

// SIGTERM, then exit status 0 within ten seconds; the log on failure.
inline ::testing::AssertionResult stopsCleanly(pid_t pid, const std::filesystem::path& log) {
    ::kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return ::testing::AssertionFailure() << "no exit 10 s after SIGTERM:\n" << readAll(log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "exit status " << status << ":\n" << readAll(log);
    return ::testing::AssertionSuccess();
}

} // namespace vantorel::scripted
