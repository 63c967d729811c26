/*
 * Checks the battery-life view, which groups discharge sessions into power bands. It covers how a
 * band's title, detail and runtime are worded, and which bands appear for a given set of sessions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "BatteryPagesFixtures.h"
#include "core/viewmodel/BatteryLifeSection.h"

using namespace vantorel;
using namespace vantorel::battery_test;

// Each band is built as lower edge, upper edge, measured watts, minutes and session count. A
// missing upper edge gives "and up", and a lower edge of 0 or NaN gives "Under". NaN watts show as
// "—", and one session is singular. 450 minutes reads as 7 hr, 30 min.
TEST(BatteryLifeSection, BandTitlesAndDetails) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        BatteryLife::Band band;
        std::string title, detail;
    } cases[] = {
        {"lowest band", {0, 10, 6.4, 450, 2}, "Under 10 W", "6 W measured · 2 sessions"},
        {"middle band", {10, 20, 14, 300, 1}, "10 W – 20 W", "14 W measured · 1 session"},
        {"top band", {35, std::nullopt, 41, 120, 3}, "35 W and up", "41 W measured · 3 sessions"},
        {"a lower edge that is not a number", {nan, 10, nan, 450, 2}, "Under 10 W", "— measured · 2 sessions"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryLifeSection::bandTitle(c.band, kUTC), c.title) << c.what;
        EXPECT_EQ(BatteryLifeSection::bandDetail(c.band, kUTC), c.detail) << c.what;
    }
    EXPECT_EQ(BatteryLifeSection::bandValue({0, 10, 6, 450, 2}, kUTC), "7 hr, 30 min");
}

// Bands run from lowest to highest watts, and empty bands in between are left out. A 40 W session
// lands in the top band and a 5 W one in the lowest.
TEST(BatteryLifeSection, RowsKeepTheOrderOfDrawAndLeaveNoGap) {
    const Instant start = utc(2025, 6, 1);
    const BatteryLifeSection onlyTop{{session(start, 3'600, 90, 40, 40)}, std::nullopt};
    ASSERT_EQ(onlyTop.bands().size(), 1u);
    EXPECT_EQ(BatteryLifeSection::bandTitle(onlyTop.bands()[0], kUTC), "35 W and up");

    const BatteryLifeSection mixed{{session(start, 3'600, 90, 40, 40), session(start, 3'600, 90, 80, 5)},
                                   std::nullopt};
    const auto bands = mixed.bands();
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(BatteryLifeSection::bandTitle(bands[0], kUTC), "Under 10 W");
    EXPECT_EQ(BatteryLifeSection::bandTitle(bands[1], kUTC), "35 W and up");

    // Shorter than ten minutes: nothing to show.
    EXPECT_TRUE((BatteryLifeSection{{session(start, 500, 90, 80, 1)}, std::nullopt}.bands().empty()));
}
