/*
 * Tests PopoverAppListRows, which picks the visible rows from a PopoverBreakdown and decides
 * whether a closing row is needed, with a figure that makes the printed rows add up to the printed
 * group total; it also formats a row's minutes back. The apps helper fills rows and sums their
 * watts into poolWatts, so the pool always equals the rows' total.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/PopoverAppListRows.h"

using namespace vantorel;

namespace {

using Scale = PopoverBreakdown::Scale;

PopoverBreakdown apps(Scale scale, std::vector<double> watts, std::int64_t total = -1) {
    PopoverBreakdown b;
    b.scale = scale;
    int i = 0;
    for (double w : watts) {
        b.appRows.push_back({.id = "app" + std::to_string(i++), .name = "App", .watts = w});
        b.poolWatts += w;
    }
    // A negative total, the default, means the app count equals the number of rows.
    b.totalAppCount = total < 0 ? static_cast<std::int64_t>(watts.size()) : total;
    return b;
}

} // namespace

TEST(PopoverAppListRows, RowsGroupAndClosingRowAddUpAsPrinted) {
    const struct {
        const char* name;
        PopoverBreakdown breakdown;
        std::size_t visible;
        bool closing;
        std::string others; // printed figure of the closing row, empty for none
    } cases[] = {
        // 1.0 + 1.0 + 1.0 shown, the group 3.6 → 3.5: the closing row holds 0.5.
        {"three of 1.2 W", apps(Scale::half, {1.2, 1.2, 1.2}), 3, true, "0.5"},
        {"adding up exactly", apps(Scale::half, {2.0, 1.5, 0.5}), 3, false, ""},
        {"four rows, three shown, nothing left over", apps(Scale::whole, {4, 3, 2, 0.4}), 3, true, ""},
        {"four rows with a remainder", apps(Scale::whole, {4, 3, 2, 1.4}), 3, true, "1"},
        {"none", apps(Scale::half, {}), 0, false, ""},
    };
    for (const auto& c : cases) {
        const auto list = PopoverAppListRows::make(c.breakdown);
        EXPECT_EQ(list.visible.size(), c.visible) << c.name;
        EXPECT_EQ(list.hasClosingRow, c.closing) << c.name;
        if (c.others.empty()) {
            EXPECT_EQ(list.othersWatts, 0) << c.name;
        } else {
            EXPECT_EQ(PopoverBreakdown::parts(c.breakdown.scale, list.othersWatts).number, c.others) << c.name;
        }
    }
    const auto three = PopoverAppListRows::make(apps(Scale::half, {1.2, 1.2, 1.2}));
    EXPECT_EQ(three.closingTitle, Strings::popoverAllApps(3));
    EXPECT_EQ(PopoverBreakdown::parts(Scale::half, 1.2).number, "1.0");
    EXPECT_EQ(PopoverBreakdown::parts(Scale::half, 3.6).number, "3.5");
}

TEST(PopoverAppListRows, GivesBackFromOneMinuteOn) {
    PopoverBreakdown::Row row{.id = "a", .name = "A"};
    // With no minutes there is nothing; under one minute and infinity both show a dash; 14 minutes
    // shows the formatted duration.
    EXPECT_EQ(PopoverAppListRows::givesBack(row), std::nullopt);
    row.minutesBack = 0.5;
    EXPECT_EQ(PopoverAppListRows::givesBack(row), "—");
    row.minutesBack = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PopoverAppListRows::givesBack(row), "—");
    row.minutesBack = 14;
    EXPECT_EQ(PopoverAppListRows::givesBack(row), Strings::rowGivesBack(ClockFormatter::duration(14)));
}
