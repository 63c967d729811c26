/*
 * Turns either the battery view model or the live adapter breakdown into the popover's power
 * section. That section holds the application pool with one row per application, plus the rest of
 * the machine split into screen-and-system, background CPU and graphics rows. Battery figures use
 * half-watt steps and mains figures whole watts. parts, rounded and withoutEchoOfWhole all take
 * that same scale, so listed rows add up as printed. Rest rows are kept only when a baseline
 * exists.
 */
#include "core/viewmodel/PopoverBreakdown.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/BaselineSplit.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {

// Rest rows carry a symbol and no icon path, so the view draws the symbol.
PopoverBreakdown::Row restRow(const char* id, std::string name, const char* symbol, double watts) {
    return {.id = id, .name = std::move(name), .symbol = symbol, .watts = watts};
}

PopoverBreakdown::Row hardware(double watts) {
    return restRow("hardware", Strings::popoverScreenAndSystem(), "display", watts);
}
PopoverBreakdown::Row backgroundWork(double watts) {
    return restRow("unattributed-cpu", Strings::batteryBackgroundWork(), "gearshape.2", watts);
}
PopoverBreakdown::Row graphics(double watts) {
    return restRow("unattributed-gpu-ane", Strings::statsBaselineGraphics(), "cpu", watts);
}

} // namespace

NumberParts PopoverBreakdown::parts(Scale scale, double watts) {
    return scale == Scale::whole ? PowerFormatter::wholeParts(watts) : PowerFormatter::halfParts(watts);
}

double PopoverBreakdown::rounded(Scale scale, double watts) {
    return scale == Scale::whole ? std::nearbyint(watts) : PowerFormatter::roundedToHalf(watts);
}

std::vector<PopoverBreakdown::Row> PopoverBreakdown::withoutEchoOfWhole(std::vector<Row> rows, double whole,
                                                                        Scale scale) {
    // Compares the printed number parts on the given scale, not raw watts, so a lone row that
    // merely rounds to the whole's figure is dropped too. Two or more rows are always kept.
    if (rows.size() == 1 && parts(scale, rows.front().watts).number == parts(scale, whole).number) return {};
    return rows;
}

PopoverBreakdown PopoverBreakdown::battery(const ConsumptionViewModel& c, ConsumptionViewModel::OwnBundleID own) {
    PopoverBreakdown b;
    b.scale = Scale::half;
    b.poolWatts = c.poolWatts();
    // Both figures are rounded before the subtraction, so the printed ones add up.
    b.restWatts = std::max(PowerFormatter::roundedToHalf(c.machineWatts()) - PowerFormatter::roundedToHalf(b.poolWatts),
                           0.0);
    const auto cpuGroup = c.cpuWithoutOwnerGroup();
    const auto graphicsGroup = c.unattributedGroup();
    // Absent CPU or graphics groups enter the split as 0 W.
    const auto split = BaselineSplit::rows(b.restWatts, cpuGroup ? cpuGroup->watts : 0,
                                           graphicsGroup ? graphicsGroup->watts : 0);
    std::vector<Row> rest{hardware(split.screenAndSystem)};
    // Screen and system always leads the rest rows; the other two appear only with a positive
    // share.
    if (split.cpuWithoutOwner > 0) rest.push_back(backgroundWork(split.cpuWithoutOwner));
    if (split.graphics > 0) {
        rest.push_back(graphics(split.graphics));
        // The graphics row carries the group's itemized breakdown along with its watts.
        rest.back().breakdown = graphicsGroup->breakdown;
    }
    const auto groups = c.appGroups();
    for (const auto& g : groups)
        b.appRows.push_back({.id = g.id,
                             .name = g.name,
                             .iconPath = g.iconPath,
                             .watts = g.watts,
                             .isRunning = g.isRunning,
                             .minutesBack = g.minutesBack(own)});
    b.totalAppCount = static_cast<std::int64_t>(groups.size());
    // hasRest follows the baseline fraction rather than restWatts, so a rest section can exist
    // while its rounded figure is 0 W.
    b.hasRest = c.baselineFraction() > 0;
    if (b.hasRest) b.baselineRows = withoutEchoOfWhole(std::move(rest), b.restWatts, Scale::half);
    return b;
}

PopoverBreakdown PopoverBreakdown::charging(const ACPowerBreakdown& live) {
    PopoverBreakdown b;
    b.scale = Scale::whole;
    const double wholeBaseline = live.wholeBaselineWatts();
    const double wholeGraphics = live.wholeGraphicsWatts();
    const double wholeCPU = live.wholeCPUWithoutOwnerWatts();
    // Screen and system is what the whole baseline leaves after graphics and CPU, clamped at 0.
    // E.g. a baseline of 12 with graphics 3 and CPU 2 gives 7.
    std::vector<Row> rest{hardware(std::max(wholeBaseline - wholeGraphics - wholeCPU, 0.0))};
    if (wholeCPU > 0) rest.push_back(backgroundWork(wholeCPU));
    // Background CPU is listed above 0 W, but graphics only from 1 W.
    if (wholeGraphics >= 1) rest.push_back(graphics(wholeGraphics));
    for (const auto& r : live.rows)
        b.appRows.push_back(
            {.id = r.id, .name = r.name, .iconPath = r.iconPath, .watts = r.watts, .isRunning = r.isRunning});
    b.poolWatts = live.wholeAppsWatts();
    b.restWatts = wholeBaseline;
    // Without a total count from the breakdown, the number of rows stands in as the total.
    b.totalAppCount = live.totalAppCount.value_or(static_cast<std::int64_t>(live.rows.size()));
    b.hasRest = wholeBaseline > 0;
    if (b.hasRest) b.baselineRows = withoutEchoOfWhole(std::move(rest), wholeBaseline, Scale::whole);
    return b;
}

} // namespace vantorel
