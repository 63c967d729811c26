/*
 * Tests PopoverBreakdown: number parts on the half-watt and whole-watt scales, the battery
 * breakdown built from consumption groups, which apps get minutes back, and the charging breakdown
 * built from a live adapter reading. On battery the rest is the rounded machine total minus the
 * rounded app total; when charging, the baseline rows are rounded to whole watts and cut so that
 * they fit inside the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/viewmodel/PopoverBreakdown.h"

using namespace vantorel;

namespace {

using Scale = PopoverBreakdown::Scale;
using ConsumptionGroup = ConsumptionViewModel::Group;

ConsumptionGroup app(std::string id, double watts) {
    ConsumptionGroup g;
    g.id = id;
    g.name = id;
    g.watts = watts;
    g.consumedFraction = 0.1;
    g.isRunning = true;
    g.isActive = true;
    return g;
}

// Only the id "hardware" marks a hardware group; any other id is treated as unattributed.
ConsumptionGroup rest(std::string id, double watts, double fraction = 0.2) {
    ConsumptionGroup g;
    g.id = id;
    g.name = id;
    g.watts = watts;
    g.consumedFraction = fraction;
    g.isHardware = id == "hardware";
    g.isUnattributed = id != "hardware";
    return g;
}

ConsumptionViewModel list(std::vector<ConsumptionGroup> groups) {
    ConsumptionViewModel c;
    c.kind.grouped = std::move(groups);
    return c;
}

std::vector<std::string> ids(const std::vector<PopoverBreakdown::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
}

} // namespace

TEST(PopoverBreakdownScale, PrintsHalfWattsOnBatteryAndWholeWattsOnMains) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Scale scale;
        double watts;
        NumberParts parts;
    } cases[] = {
        {Scale::half, 2.3, {"2.5", "W"}},   {Scale::half, 0.3, {"< 0.5", "W"}}, {Scale::half, 2.25, {"2.5", "W"}},
        {Scale::half, nan, {"—", std::nullopt}}, {Scale::whole, 2.5, {"2", "W"}}, {Scale::whole, 3.5, {"4", "W"}},
        {Scale::whole, -0.2, {"0", "W"}},   {Scale::whole, nan, {"—", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(PopoverBreakdown::parts(c.scale, c.watts), c.parts) << c.watts;
    EXPECT_DOUBLE_EQ(PopoverBreakdown::rounded(Scale::half, 3.25), 3.5);
    EXPECT_DOUBLE_EQ(PopoverBreakdown::rounded(Scale::whole, 2.5), 2);
}

TEST(PopoverBreakdownBattery, TheRestIsTheRoundedMachineLessTheRoundedApps) {
    const struct {
        const char* name;
        std::vector<ConsumptionGroup> groups;
        double rest;
        std::vector<std::string> rows;
        bool hasRest;
    } cases[] = {
        // 10.0 − 3.5: both rounded to halves before the subtraction.
        {"10.24 and 3.25", {app("a", 3.25), rest("hardware", 6.99)}, 6.5, {}, true},
        {"background work stays", {app("a", 3.25), rest("hardware", 6.79), rest("unattributed-cpu", 0.2)}, 6.5,
         {"hardware", "unattributed-cpu"}, true},
        {"no applications", {rest("hardware", 7.3)}, 7.5, {}, true},
        {"apps above the machine", {app("a", 5), app("b", 5.2), rest("hardware", 0, 0.1)}, 0.0, {}, true},
        {"rest without energy share", {app("a", 3), rest("hardware", 2, 0)}, 2.0, {}, false},
    };
    for (const auto& c : cases) {
        const auto b = PopoverBreakdown::battery(list(c.groups), std::nullopt);
        EXPECT_EQ(b.scale, Scale::half) << c.name;
        EXPECT_DOUBLE_EQ(b.restWatts, c.rest) << c.name;
        EXPECT_EQ(ids(b.baselineRows), c.rows) << c.name;
        EXPECT_EQ(b.hasRest, c.hasRest) << c.name;
    }
    const auto two = PopoverBreakdown::battery(
        list({app("a", 3.25), rest("hardware", 6.79), rest("unattributed-cpu", 0.2)}), std::nullopt);
    // The hardware row gets the 6.5 W rest less the 0.2 W of background work.
    EXPECT_NEAR(two.baselineRows[0].watts, 6.3, 1e-9);
    EXPECT_EQ(two.baselineRows[0].symbol, "display");
    const auto none = PopoverBreakdown::battery(list({rest("hardware", 7.3)}), std::nullopt);
    EXPECT_EQ(none.totalAppCount, 0);
    EXPECT_DOUBLE_EQ(none.poolWatts, 0);
}

TEST(PopoverBreakdownBattery, MinutesBackOnlyForATrustedWorthwhilePromiseOfAnotherApplication) {
    auto trusted = [](std::string id) {
        ConsumptionGroup g = app(id, 2);
        g.savingsTrusted = true;
        g.wattsLow = 1.5;
        g.stretchLow = 0.05;
        g.equivalentMinutes = 3;
        g.bundleIDs = {id};
        return g;
    };
    ConsumptionGroup lowStretch = trusted("low-stretch");
    lowStretch.stretchLow = 0.049;
    ConsumptionGroup fewMinutes = trusted("few-minutes");
    fewMinutes.equivalentMinutes = 2.9;
    ConsumptionGroup untrusted = trusted("untrusted");
    untrusted.savingsTrusted = false;
    const auto b = PopoverBreakdown::battery(
        list({trusted("worth"), lowStretch, fewMinutes, untrusted, trusted("Vantorel"), rest("hardware", 1)}),
        std::string_view("vantorel"));
    for (const auto& row : b.appRows) {
        if (row.id == "worth") {
            EXPECT_EQ(row.minutesBack, 3.0);
        } else {
            EXPECT_FALSE(row.minutesBack.has_value()) << row.id;
        }
    }
    // All five apps are counted, whether or not they get minutes back.
    EXPECT_EQ(b.totalAppCount, 5);
}

TEST(PopoverBreakdownCharging, WholeWattPartsAreCutToTheRest) {
    auto live = [](double graphics, double cpu) {
        ACPowerBreakdown b;
        b.machineWatts = 20;
        b.rows = {{.id = "a", .name = "A", .watts = 6.4, .isRunning = true},
                  {.id = "b", .name = "B", .watts = 3.6, .isRunning = true}};
        b.graphicsWatts = graphics;
        b.cpuWithoutOwnerWatts = cpu;
        return b;
    };
    const struct {
        const char* name;
        double graphics, cpu;
        std::vector<std::string> rows;
        std::vector<double> watts;
    } cases[] = {
        {"graphics rounds to nothing", 0.4, 0, {}, {}},
        {"graphics rounds to one watt", 0.6, 0, {"hardware", "unattributed-gpu-ane"}, {9, 1}},
        {"parts above the rest are cut", 12, 5, {"hardware", "unattributed-gpu-ane"}, {0, 10}},
        {"background work from what graphics leaves", 7, 5, {"hardware", "unattributed-cpu", "unattributed-gpu-ane"},
         {0, 3, 7}},
    };
    for (const auto& c : cases) {
        const auto b = PopoverBreakdown::charging(live(c.graphics, c.cpu));
        EXPECT_EQ(b.scale, Scale::whole) << c.name;
        EXPECT_DOUBLE_EQ(b.poolWatts, 10) << c.name;
        EXPECT_DOUBLE_EQ(b.restWatts, 10) << c.name;
        EXPECT_EQ(b.totalAppCount, 2) << c.name;
        EXPECT_EQ(ids(b.baselineRows), c.rows) << c.name;
        // The loop is bounded by both sizes because the row ids, and so the row count, were
        // already checked above.
        for (std::size_t i = 0; i < c.watts.size() && i < b.baselineRows.size(); ++i)
            EXPECT_DOUBLE_EQ(b.baselineRows[i].watts, c.watts[i]) << c.name << " " << i;
    }
}
