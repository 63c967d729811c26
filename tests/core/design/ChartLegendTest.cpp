/*
 * Checks that DSChartLegend lays its items left to right on one line, each sample vertically
 * centred on the 13-point line with its title after it.
 */
#include <gtest/gtest.h>

#include "core/design/DSChartLegend.h"

using namespace vantorel;

TEST(DSChartLegend, EntriesSitInARowWithSamplesCentredOnTheLine) {
    using K = DSChartLegend::SampleKind;
    const DSChartLegend legend{{{{K::area, DSColor::dataSecondary}, "plugged in"}, {{K::line, DSColor::dataPrimary}, "on battery"}}};
    const auto entries = legend.layout({40, 50}, 13);
    ASSERT_EQ(entries.size(), 2u);
    // area: 10 × 10 square of radius 2, title 5 after it
    EXPECT_EQ(entries[0], (DSChartLegend::Entry{0, 1.5, 10, 10, 2, 15, 55}));
    // line: 10 × 1.5 capsule, 14 after the first entry
    EXPECT_EQ(entries[1], (DSChartLegend::Entry{69, 5.75, 10, 1.5, 0.75, 84, 65}));
    // The last Entry field matches the entry's own width: 10 + 5 + 40 = 55 and 10 + 5 + 50 = 65.
    // So the second entry starts at 55 + 14 = 69, and the legend ends at 69 + 65 = 134.
    EXPECT_EQ(DSChartLegend::width(entries), 134);
    EXPECT_TRUE(DSChartLegend{}.layout({}, 13).empty());
    EXPECT_EQ(DSChartLegend::width({}), 0);
    EXPECT_EQ(legend.items[1].id(), "on battery");
}
