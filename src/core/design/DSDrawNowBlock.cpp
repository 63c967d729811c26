/*
 * Turns the machine's draw and the applications' share into a power bar. The segment fractions
 * come from the exact watts. The printed total and rest come from PowerFormatter::closedBar, so
 * the printed figures add up. When the legend is shown, it prints the applications' watts and that
 * printed rest, and the caption names the horizon span.
 */
#include "core/design/DSDrawNowBlock.h"

#include <algorithm>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

// Clamped at 0, so a pool above the machine's draw never gives a negative rest.
double DSDrawNowBlock::restWatts() const { return std::max(machineWatts - poolWatts, 0.0); }

double DSDrawNowBlock::printedRestWatts() const { return PowerFormatter::closedBar(poolWatts, machineWatts).rest; }

double DSDrawNowBlock::printedMachineWatts() const { return PowerFormatter::closedBar(poolWatts, machineWatts).total; }

std::optional<DSPowerBar> DSDrawNowBlock::powerBar(const LocaleContext& context) const {
    // The negated comparison also rejects NaN, and it keeps the divisions below from dividing by
    // zero.
    if (!(machineWatts > 0)) return std::nullopt;
    using Tone = DSProgressCapsule::Tone;
    using Item = DSBarLegend::Item;
    DSPowerBar bar;
    bar.title = Strings::powerNowHead();
    bar.info = Strings::batteryDrawInfo();
    const auto total = PowerFormatter::halfParts(printedMachineWatts(), context);
    bar.total = total.number;
    bar.totalUnit = total.unit;
    // Example: a 20 W machine with a 5 W pool gives segments of 0.25 and 0.75.
    bar.segments = {{"apps", poolWatts / machineWatts, Tone::accent},
                    {"rest", restWatts() / machineWatts, Tone::neutral}};
    if (showsLegend) {
        const auto pool = PowerFormatter::halfParts(poolWatts, context);
        const auto rest = PowerFormatter::halfParts(printedRestWatts(), context);
        bar.legend = {
            Item::toned(Tone::accent, Item::templateOf([](const std::string& a) { return Strings::batteryDrawLegendApps(a); }),
                        pool.number, pool.unit),
            Item::toned(Tone::neutral, Item::templateOf([](const std::string& a) { return Strings::batteryDrawLegendRest(a); }),
                        rest.number, rest.unit),
        };
    }
    bar.legendCaption = Strings::batteryDrawCaption(ClockFormatter::measuredSpan(horizonMinutes, context));
    return bar;
}

} // namespace vantorel
