/*
 * Builds the charging-flow bar from the block's watt figures. scale() picks the watts the whole
 * bar stands for, and powerBar() turns that into a title, a formatted total, fractional segments
 * and a legend whose phrases take formatted watt values. In deficit the bar is the machine's draw,
 * split into what the adapter covers and what the battery adds. Otherwise it spans the larger of
 * rating and draw, with machine and charging segments and, when the rating leaves room, an
 * unused-headroom entry.
 */
#include "core/design/DSAdapterFlowBlock.h"

#include <algorithm>
#include <cmath>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

double DSAdapterFlowBlock::scale() const {
    if (isDeficit()) return machineWatts;
    // With a known rating the bar spans at least the draw. For example, rating 96, delivered 60
    // and machine 45 give a scale of 96.
    if (nameplateWatts > 0) return std::max(nameplateWatts, machineWatts);
    // Without a rating, delivered watts are the whole, so the machine share and the charging share
    // fill it exactly.
    return deliveredWatts;
}

DSPowerBar DSAdapterFlowBlock::powerBar(const LocaleContext& context) const {
    using Tone = DSProgressCapsule::Tone;
    using Item = DSBarLegend::Item;
    // The catalog text applied to "%@", so the legend fills in the value.
    const auto item = [&](std::optional<Tone> tone, std::string templateText, double watts) {
        const auto parts = PowerFormatter::wholeParts(watts, context);
        return Item::toned(tone, std::move(templateText), parts.number, parts.unit);
    };
    // Handing this to the catalog functions keeps "%@" in each phrase, so the legend can put the
    // formatted value there.
    const std::string placeholder = "%@";
    const bool deficit = isDeficit();
    const double bar = scale();

    DSPowerBar out;
    out.title = deficit ? Strings::chargingFlowNeed() : Strings::chargingFlowTitle();
    out.info = deficit ? Strings::chargingFlowInfoDeficit() : Strings::chargingFlowInfo();
    // The adapter's name is captioned only in the normal case.
    if (!deficit) out.caption = adapterName;
    const auto total = PowerFormatter::wholeParts(bar, context);
    out.total = total.number;
    out.totalUnit = total.unit;

    if (deficit) {
        // Guards the division. Delivered 30 against machine 50 gives 0.6 adapter and 0.4 pack,
        // with legend values of 30 and 20.
        if (machineWatts > 0)
            out.segments = {{"adapter", deliveredWatts / machineWatts, Tone::accent},
                            {"pack", (machineWatts - deliveredWatts) / machineWatts, Tone::attention}};
        out.legend = {item(Tone::accent, Strings::chargingFlowFromAdapter(placeholder), deliveredWatts),
                      item(Tone::attention, Strings::chargingFlowFromPack(placeholder), machineWatts - deliveredWatts)};
    } else {
        // Not a number or infinite fails here too: no segments then.
        if (bar > 0 && std::isfinite(bar))
            out.segments = {{"mac", std::min(deliveredWatts, machineWatts) / bar, Tone::accent},
                            {"pack", pack() / bar, Tone::gain}};
        out.legend = {item(Tone::accent, Strings::chargingFlowMac(placeholder), machineWatts),
                      item(Tone::gain, Strings::chargingFlowPack(placeholder), pack())};
        // Clamped at zero, so headroom is listed only while delivered stays below a known rating
        // (96 − 60 = 36 above).
        const double headroom = std::max(nameplateWatts - deliveredWatts, 0.0);
        if (nameplateWatts > 0 && headroom > 0)
            out.legend.push_back(item(std::nullopt, Strings::chargingFlowHeadroom(placeholder), headroom));
    }
    // The caption appears only when a measured span exists.
    if (measuredMinutes > 0)
        out.legendCaption = Strings::batteryDrawCaption(ClockFormatter::measuredSpan(measuredMinutes, context));
    return out;
}

} // namespace vantorel
