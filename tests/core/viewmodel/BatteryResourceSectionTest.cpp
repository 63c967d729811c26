/*
 * Checks the cycle figures a BatteryResourceSection derives from a biography's cycle count and
 * rated cycle count: the fraction used, the progress and the row text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/viewmodel/BatteryResourceSection.h"

using namespace vantorel;

TEST(BatteryResourceSection, CountsFractionAndRowValue) {
    const struct {
        const char* what;
        std::optional<std::int64_t> cycles, design;
        std::optional<double> fraction, progress;
        std::optional<std::string> row;
    } cases[] = {
        {"past the rated count: full capsule, counts kept", 1200, 1000, 1.2, 1.0, "1200 of 1000 cycles"},
        {"none used", 0, 1000, 0.0, 0.0, "0 of 1000 cycles"},
        {"no grouping of digits", 250, 12000, 250.0 / 12000.0, 250.0 / 12000.0, "250 of 12000 cycles"},
        {"rated 0: a row but no section", 5, 0, std::nullopt, std::nullopt, "5 of 0 cycles"},
        {"no rated count", 300, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no cycle count", std::nullopt, 1000, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        BatteryBiography b;
        b.cycleCount = c.cycles;
        b.designCycleCount = c.design;
        // Only the two counts are set. As the cases show, the row needs both counts, fraction and
        // progress also need a rated count above zero, and progress stops at 1.0 where fraction
        // goes on to 1.2.
        const BatteryResourceSection s{b};
        EXPECT_EQ(s.fraction(), c.fraction) << c.what;
        EXPECT_EQ(s.progress(), c.progress) << c.what;
        EXPECT_EQ(s.rowValue(), c.row) << c.what;
    }
}
