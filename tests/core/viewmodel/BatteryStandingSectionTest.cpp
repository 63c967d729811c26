/*
 * Tests how BatteryStandingSection compares a battery's nameplate health, full capacity over
 * design capacity, with a reference range for its cycle count, and the row and texts it builds
 * from that comparison. The helper sets only the three biography fields these cases vary and
 * leaves every other field at its default.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/viewmodel/BatteryStandingSection.h"

using namespace vantorel;

namespace {

BatteryBiography capacities(std::optional<std::int64_t> nominal, std::optional<std::int64_t> design,
                            std::optional<std::int64_t> cycles) {
    BatteryBiography b;
    b.nominalCapacity = nominal;
    b.designCapacity = design;
    b.cycleCount = cycles;
    return b;
}

} // namespace

TEST(BatteryStandingSection, NameplateHealthIsRoundedHalfAwayFromZero) {
    const struct {
        const char* what;
        BatteryBiography biography;
        std::optional<int> health;
    } cases[] = {
        {"4512 of 5000 is 90.24", capacities(4512, 5000, 300), 90},
        {"4525 of 5000 is 90.5", capacities(4525, 5000, 300), 91},
        {"above the design capacity", capacities(5100, 5000, 300), std::nullopt},
        {"design capacity 0", capacities(4500, 0, 300), std::nullopt},
        {"no design capacity", capacities(4500, std::nullopt, 300), std::nullopt},
        {"no cycle count", capacities(4512, 5000, std::nullopt), std::nullopt},
        {"past the table's cycles", capacities(4512, 5000, 2001), std::nullopt},
    };
    // Worked cases: 4512/5000 is 90.24 % and gives 90, 4525/5000 is 90.5 and gives 91. There is no
    // comparison, and so no row, when the capacity exceeds design, design is 0 or missing, cycles
    // are missing, or the count of 2001 is past the table.
    for (const auto& c : cases) {
        const BatteryStandingSection s{c.biography};
        const auto comparison = s.comparison();
        EXPECT_EQ(comparison ? std::optional<int>(comparison->healthPercent) : std::nullopt, c.health) << c.what;
        EXPECT_EQ(s.rowValue().has_value(), c.health.has_value()) << c.what;
    }
}

TEST(BatteryStandingSection, RowValueAndTextsFollowTheReferenceRange) {
    // The pooled cell of 0–99 cycles: half of the machines hold 95 % to 100 %.
    const auto reference = WearComparison::make(95, 50);
    ASSERT_TRUE(reference);
    // With a design capacity of 100 the health equals the nominal capacity, so the reference's own
    // bounds are used as healths: both ends read typical, and one below the low end does not.
    const int low = reference->middleLow;
    const struct {
        int nominal;
        std::string row;
    } cases[] = {
        {low, "typical"},
        {reference->middleHigh, "typical"},
        {low - 1, "below typical"},
    };
    for (const auto& c : cases) {
        const BatteryStandingSection s{capacities(c.nominal, 100, 50)};
        EXPECT_EQ(s.rowValue(), c.row) << c.nominal;
    }
    // The texts are checked at the low end: the count comes from the reference, and yours prints
    // the health with a percent sign.
    const BatteryStandingSection s{capacities(low, 100, 50)};
    EXPECT_EQ(s.denominator(), "From " + std::to_string(reference->count) +
                                   " machines of the same mileage their owners reported");
    EXPECT_EQ(s.yours(), std::to_string(low) + "%");
    EXPECT_EQ(s.comparison()->headline(), "Ordinary capacity for 50 cycles");
}
