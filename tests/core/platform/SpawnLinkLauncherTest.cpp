/*
 * Tests that SpawnLinkLauncher runs only an executable given by absolute path, and that it passes
 * arguments straight to the program with no shell. isInstalled and launch must agree on every
 * rejected program. The launch runs apart from the test, so the result is polled for up to ten
 * seconds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/platform/linux/SpawnLinkLauncher.h"

namespace vantorel {
namespace {

TEST(SpawnLinkLauncher, RunsTheProgramWithItsArgumentsAsTheyStand) {
    const auto dir = std::filesystem::temp_directory_path() / ("vantorel-launch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Shell syntax in an argument stays a file name.
    const auto file = dir / "a b;touch injected";
    SpawnLinkLauncher launcher;
    ASSERT_TRUE(launcher.isInstalled("/usr/bin/touch"));
    ASSERT_TRUE(launcher.launch("/usr/bin/touch", {file.string()}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // launch returns before touch has run, so the test waits for the file to appear.
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists("injected"));
    EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
    std::filesystem::remove_all(dir);
}

TEST(SpawnLinkLauncher, OnlyAnExecutableAtAnAbsolutePath) {
    SpawnLinkLauncher launcher;
    const auto plain = std::filesystem::temp_directory_path() / ("vantorel-plain-" + std::to_string(::getpid()));
    { std::ofstream(plain) << "#!/bin/sh\n"; }
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string notExecutable = plain.string();
    // A bare name, an empty string, a missing file, a file without the execute bit and a directory
    // are all refused.
    for (const char* program : {"touch", "", "/nonexistent/program", notExecutable.c_str(), "/usr/bin"}) {
        EXPECT_FALSE(launcher.isInstalled(program)) << program;
        EXPECT_FALSE(launcher.launch(program, {})) << program;
    }
    std::filesystem::remove(plain);
}

} // namespace
} // namespace vantorel
