/*
 * Builds 17-byte manufacturer-data blocks by hand and checks how
 * AirPodsAdvertisement::fromManufacturerData validates them and decodes levels. A level byte
 * carries a percentage from 1 to 100 in its low seven bits and a charging flag in its top bit. A
 * bud level is accepted only when a nibble of byte 8, read as tens, lies within 10 of it, and the
 * case level is checked the same way against the low nibble of byte 9. Nibbles of 0x0B and above
 * impose no check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/sensors/AirPodsAdvertisement.h"

using namespace vantorel;

namespace {
// A 17-byte advertisement with the given level bytes.
std::vector<std::uint8_t> ad(std::uint8_t b8, std::uint8_t b9, std::uint8_t b14, std::uint8_t b15, std::uint8_t b16) {
    // Only the prefix, the two model bytes and the level bytes are set; all other bytes stay zero.
    std::vector<std::uint8_t> d(17, 0);
    // The first four bytes form the prefix that the decoder requires.
    d[0] = 0x4C;
    d[1] = 0x00;
    d[2] = 0x07;
    d[3] = 0x19;
    // Bytes 5 and 6 are read back as model 0x200E, low byte first.
    d[5] = 0x0E;
    d[6] = 0x20;
    d[8] = b8;
    d[9] = b9;
    d[14] = b14;
    d[15] = b15;
    d[16] = b16;
    return d;
}
using Opt = std::optional<std::int64_t>;
} // namespace

TEST(AirPodsAdvertisement, LengthAndPrefixAreCheckedBeforeReading) {
    auto data = ad(0x55, 0x05, 50, 50, 50);
    ASSERT_TRUE(AirPodsAdvertisement::fromManufacturerData(data));
    EXPECT_EQ(AirPodsAdvertisement::fromManufacturerData(data)->model, 0x200E);
    // Every length below 17 is refused, down to nothing.
    for (std::size_t n = 0; n < 17; ++n)
        EXPECT_FALSE(AirPodsAdvertisement::fromManufacturerData(std::span(data.data(), n))) << n;
    // Flipping the low bit of any one prefix byte must make the decode fail.
    for (std::size_t i = 0; i < 4; ++i) {
        auto wrong = data;
        wrong[i] ^= 0x01;
        EXPECT_FALSE(AirPodsAdvertisement::fromManufacturerData(wrong)) << i;
    }
    data.resize(40, 0xAA);  // longer data is fine
    EXPECT_TRUE(AirPodsAdvertisement::fromManufacturerData(data));
}

// Each case sets byte 8 and bud A's byte 14, with bud B and the case at 0xFF, and checks only bud
// A's level and charging flag.
TEST(AirPodsAdvertisement, LevelEdgeCases) {
    struct Case {
        const char* what;
        std::uint8_t b8, b14;
        Opt podA;
        bool charging;
    } cases[] = {
        {"0xFF: no bud, not charging", 0x55, 0xFF, std::nullopt, false},
        {"0x80: percent 0 is no level, but charging", 0x00, 0x80, std::nullopt, true},
        {"0x65 = 101: no level", 0xAA, 0x65, std::nullopt, false},
        {"0x85 with 0x05: 5 % charging (0 nearer than 5)", 0x05, 0x85, 5, true},
        {"100 with 0x3F: only candidate 3, too far", 0x3F, 100, std::nullopt, false},
        {"0xFF nibbles: anything 1-100 accepted", 0xFF, 1, 1, false},
        {"0xFF nibbles, 100", 0xFF, 100, 100, false},
        {"tie 45 between 4 and 5: high nibble 4 wins, accepted", 0x45, 45, 45, false},
        {"tie 45 between 5 and 4: high nibble 5 wins, accepted", 0x54, 45, 45, false},
        {"low nibble nearer", 0x19, 88, 88, false},
        {"high nibble B+ is not a candidate", 0xB2, 25, 25, false},
        {"neither nibble near", 0x11, 60, std::nullopt, false},
        {"exactly 10 away accepted", 0x33, 40, 40, false},
        {"11 away refused", 0x33, 41, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Byte 9 is 0x0F, so the case nibble imposes no check.
        const auto a = AirPodsAdvertisement::fromManufacturerData(ad(c.b8, 0x0F, c.b14, 0xFF, 0xFF));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->podA, c.podA);
        EXPECT_EQ(a->podACharging, c.charging);
    }
}

TEST(AirPodsAdvertisement, CaseUsesTheLowNibbleOfByte9Only) {
    // Byte 9 0xF8: the low nibble 8 stands for 80, which matches the case byte of 80 exactly; the
    // high nibble F is ignored, and with no top bit the case is not charging.
    const auto a = AirPodsAdvertisement::fromManufacturerData(ad(0xFF, 0xF8, 0xFF, 0xFF, 80));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->caseLevel, 80);
    EXPECT_FALSE(a->caseCharging);
    // Coarse 0x0B and above: nothing to check against.
    EXPECT_EQ(AirPodsAdvertisement::level(33, 11), 33);
    // A coarse value of 0 stands for 0, which is 33 away from 33, so the level is refused.
    EXPECT_EQ(AirPodsAdvertisement::level(33, 0), std::nullopt);
    // The charging bit is stripped first, leaving 10, exactly 10 away from 0 and so accepted.
    EXPECT_EQ(AirPodsAdvertisement::level(0x80 | 10, 0), 10);
}

TEST(AirPodsAdvertisement, LowestPodAndCharging) {
    // Byte 8 0x47: 40 matches the high nibble 4 and 70 matches the low nibble 7; bud B carries the
    // charging bit.
    const auto a = AirPodsAdvertisement::fromManufacturerData(ad(0x47, 0x0F, 40, 0x80 | 70, 0xFF));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->podA, 40);
    EXPECT_EQ(a->podB, 70);
    EXPECT_EQ(a->lowestPodLevel(), 40);
    // podsCharging is true because the bud that has a level is charging.
    EXPECT_TRUE(a->podsCharging());
    // A charging flag on a bud without a level does not count.
    const auto b = AirPodsAdvertisement::fromManufacturerData(ad(0xFF, 0x0F, 0x80, 0xFF, 60));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->lowestPodLevel(), std::nullopt);
    EXPECT_TRUE(b->podACharging);
    EXPECT_FALSE(b->podsCharging());
}
