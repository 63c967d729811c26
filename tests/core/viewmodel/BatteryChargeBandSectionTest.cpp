/*
 * Checks the charge-level histogram view: the share of time spent in the top band, when that
 * counts as high, and when the charge-limit link appears. An absent or empty histogram yields no
 * row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/viewmodel/BatteryChargeBandSection.h"

using namespace vantorel;

// The share is the last band's hours over all hours: 70/100 = 0.7 counts as high, while exactly
// 0.5 does not. The link needs both high and the ability to limit. For {3,3,3,2}, the top band is
// 2/11 = 18.18%, shown as 18%; the point lost to rounding goes to the first of the largest bands,
// not the top one.
TEST(BatteryChargeBandSection, HeadlineRowValueAndChargeLimitLink) {
    const struct {
        const char* what;
        std::vector<std::int64_t> hours;
        bool canLimit;
        bool high, link;
        std::string row;
    } cases[] = {
        {"top share 0.7 with a limit", {10, 10, 10, 70}, true, true, true, "70% of the time nearly full"},
        {"top share 0.7 without a limit", {10, 10, 10, 70}, false, true, false, "70% of the time nearly full"},
        {"exactly half is not high", {25, 25, 0, 50}, true, false, false, "50% of the time nearly full"},
        {"the missing point goes to the first largest", {3, 3, 3, 2}, true, false, false,
         "18% of the time nearly full"},
    };
    for (const auto& c : cases) {
        BatteryBiography b;
        b.chargeHistogram = ChargeHistogram{c.hours};
        const BatteryChargeBandSection s{b, c.canLimit};
        EXPECT_FALSE(s.isEmpty()) << c.what;
        EXPECT_EQ(s.isHigh(), c.high) << c.what;
        EXPECT_EQ(s.showsChargeLimit(), c.link) << c.what;
        EXPECT_EQ(s.rowValue(), c.row) << c.what;
        EXPECT_EQ(s.headline(), c.high ? "The battery spent more than half its working time nearly full"
                                       : "The battery rarely sat nearly full")
            << c.what;
        // rfind with start position 0 returning 0 is a prefix check on the cause text.
        EXPECT_EQ(s.cause().rfind(c.high ? "Sitting full and warm" : "That is the gentlest way", 0), 0u) << c.what;
    }
}

TEST(BatteryChargeBandSection, NoHistogramDrawsNothing) {
    // Linux batteries keep no charge-level histogram.
    const BatteryChargeBandSection none{BatteryBiography{}, true};
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isHigh());
    EXPECT_FALSE(none.showsChargeLimit());
    EXPECT_EQ(none.rowValue(), std::nullopt);

    // A histogram that exists but holds no bands still gives no row value.
    BatteryBiography emptyBands;
    emptyBands.chargeHistogram = ChargeHistogram{};
    EXPECT_EQ((BatteryChargeBandSection{emptyBands, true}.rowValue()), std::nullopt);
}
