#pragma once

#include <optional>
#include <string>

#include "core/domain/BatteryTemperatureModel.h"
#include "core/sensors/BatteryBiography.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The temperature page: the battery's lifetime range with its usual and
// current temperature. Draws nothing unless the battery reports its lowest,
// highest and average temperature over its life.
struct BatteryTemperatureSection {
    BatteryBiography biography{};
    std::optional<double> currentTemperature{};

    std::optional<BatteryTemperatureModel> model() const;
    bool isEmpty() const { return !model(); }
    // "usually 31.5 °C".
    std::optional<std::string> rowValue(const LocaleContext& context = LocaleContext::current()) const;
    // Only the temperature now decides; a hot lifetime maximum does not.
    std::string headline() const;
    std::string verdict() const;
};

} // namespace vantorel
