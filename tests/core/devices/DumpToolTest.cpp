/*
 * Runs the built battery_dump tool through BoundedCommand against recorded sysfs trees and checks
 * the JSON it prints: the display state, the wireless and charging devices, and the sleep episodes
 * when a power log is passed. A failed run or unparsable output makes dump return nothing, so each
 * test first asserts that there is a result.
 */
#include <gtest/gtest.h>

#include "core/platform/linux/BoundedCommand.h"
#include "core/support/Json.h"

using namespace vantorel;

namespace {
std::optional<Json> dump(const std::vector<std::string>& args) {
    // 20 s bound and a 1 MiB output cap.
    const auto result =
        BoundedCommand(std::string(VANTOREL_TOOLS_DIR) + "/battery_dump", args, std::chrono::seconds(20), 1 << 20).run();
    if (!result.succeeded()) return std::nullopt;
    return parseJson(result.output);
}
const std::string kDumpFixtures = std::string(VANTOREL_FIXTURES) + "/devices/";
} // namespace

TEST(DumpTool, PrintsDisplayAndDevicesOfARecordedTree) {
    const auto desk = dump({kDumpFixtures + "sys-desk"});
    ASSERT_TRUE(desk);
    EXPECT_EQ((*desk)["display"]["key"], "true|7|true");
    EXPECT_EQ((*desk)["display"]["externalDisplayCount"], 2);
    EXPECT_EQ((*desk)["wirelessDevices"], Json::array());
    EXPECT_EQ((*desk)["chargingDevices"], Json::array());

    const auto accessories = dump({kDumpFixtures + "sys-accessories"});
    ASSERT_TRUE(accessories);
    const auto& devices = (*accessories)["wirelessDevices"];
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]["name"], "MX Keys Wireless Keyboard");  // lowest charge first
    EXPECT_EQ(devices[0]["isCharging"], true);
    // The pen in the middle reports kind "other".
    EXPECT_EQ(devices[1]["kind"], "other");
    EXPECT_EQ(devices[2]["name"], "Magic Mouse");
    // This tree has no backlight reading, so the bucket is -1.
    EXPECT_EQ((*accessories)["display"]["key"], "false|-1|true");
}

TEST(DumpTool, PrintsParsedLogEpisodes) {
    const auto out = dump({kDumpFixtures + "sys-desk", "--power-log", kDumpFixtures + "pmset-log.txt"});
    ASSERT_TRUE(out);
    const auto& episodes = (*out)["sleepEpisodes"];
    // The eleven episodes match those the parser test expects from the same log.
    ASSERT_EQ(episodes.size(), 11u);
    EXPECT_EQ(episodes[1]["id"], "2025-03-01T23:00:00Z|darkWake");
    EXPECT_EQ(episodes[1]["requester"], "backupd");
    EXPECT_EQ(episodes[1]["reason"], "systemService");
    // A missing duration is printed as JSON null.
    EXPECT_EQ(episodes[7]["seconds"], nullptr);
    // A recorded tree never reads this machine's journal.
    EXPECT_EQ((*dump({kDumpFixtures + "sys-desk"}))["sleepEpisodes"], nullptr);
}
