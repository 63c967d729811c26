/*
 * Holds the battery's minimum, maximum, average and optional current temperature, and turns them
 * into a range bar for the view. bar gathers the bounds, the markers, the legend and the point
 * where the warm zone begins.
 */
#include "core/domain/BatteryTemperatureModel.h"

#include <algorithm>

#include "core/domain/TemperatureFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

std::optional<BatteryTemperatureModel> BatteryTemperatureModel::from(std::optional<double> minimum,
                                                                     std::optional<double> maximum,
                                                                     std::optional<double> average,
                                                                     std::optional<double> currentTemperature) {
    // Minimum, maximum and average are all required; a missing current temperature still gives a
    // model.
    if (!minimum || !maximum || !average) return std::nullopt;
    return BatteryTemperatureModel{*minimum, *maximum, *average, currentTemperature};
}

double BatteryTemperatureModel::warmFraction() const {
    // An empty, inverted or NaN range returns 1.0 rather than dividing by zero or a negative span.
    if (!(minimumTemperature < maximumTemperature)) return 1.0;
    // This is the threshold's position along the range: with 20…40 °C and a threshold of 35 °C,
    // (35 − 20) ÷ 20 gives 0.75.
    const double f = (warmThreshold - minimumTemperature) / (maximumTemperature - minimumTemperature);
    return std::clamp(f, 0.0, 1.0);
}

std::vector<DSRangeLegend::Item> BatteryTemperatureModel::legend(const LocaleContext& context) const {
    // The templates keep their "%@" so the view can set the number apart.
    std::vector<DSRangeLegend::Item> items{{
        .tone = DSColor::textPrimary,
        .templateText = Strings::statsBatteryLegendAvg("%@"),
        .number = TemperatureFormatter::celsius(averageTemperature, context),
        .unit = Strings::statsBatteryCelsiusUnit(),
    }};
    // The average entry always comes first. The current one follows only when a reading exists,
    // and it takes the attention tone when isWarmNow holds.
    if (currentTemperature) {
        items.push_back({
            .tone = isWarmNow() ? DSColor::attention : DSColor::textSecondary,
            .templateText = Strings::statsBatteryLegendNow("%@"),
            .number = TemperatureFormatter::celsius(*currentTemperature, context),
            .unit = Strings::statsBatteryCelsiusUnit(),
        });
    }
    return items;
}

DSRangeBar BatteryTemperatureModel::bar(const LocaleContext& context) const {
    return DSRangeBar{
        .lowerBound = minimumTemperature,
        .upperBound = maximumTemperature,
        .primary = averageTemperature,
        .secondary = currentTemperature,
        .secondaryTone = currentTone(),
        .legend = legend(context),
        .warmFrom = warmFraction(),
    };
}

} // namespace vantorel
