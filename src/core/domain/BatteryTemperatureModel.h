#pragma once

#include <optional>
#include <vector>

#include "core/design/DSColor.h"
#include "core/design/DSRangeBar.h"
#include "core/design/DSRangeLegend.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The battery's lifetime temperature range as a bar, with the part above
// 35 °C marked warm.
struct BatteryTemperatureModel {
    static constexpr double warmThreshold = 35.0;

    double minimumTemperature = 0;
    double maximumTemperature = 0;
    double averageTemperature = 0;
    std::optional<double> currentTemperature{};

    // None unless the lifetime minimum, maximum and average are all known.
    static std::optional<BatteryTemperatureModel> from(std::optional<double> minimum, std::optional<double> maximum,
                                                       std::optional<double> average,
                                                       std::optional<double> currentTemperature);
    // The same from a battery biography (anything with those three fields).
    template <class Biography>
    static std::optional<BatteryTemperatureModel> from(const Biography& biography,
                                                       std::optional<double> currentTemperature) {
        return from(biography.minimumTemperature, biography.maximumTemperature, biography.averageTemperature,
                    currentTemperature);
    }

    bool isWarmNow() const { return currentTemperature && *currentTemperature > warmThreshold; }
    DSColor currentTone() const { return isWarmNow() ? DSColor::attention : DSColor::textSecondary; }
    double warmFraction() const;
    std::vector<DSRangeLegend::Item> legend(const LocaleContext& context = LocaleContext::current()) const;
    DSRangeBar bar(const LocaleContext& context = LocaleContext::current()) const;

    bool operator==(const BatteryTemperatureModel&) const = default;
};

} // namespace vantorel
