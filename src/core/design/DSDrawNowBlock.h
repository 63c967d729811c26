#pragma once

#include <optional>

#include "core/design/DSPowerBar.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// What the whole machine draws now, split into the applications' part and
// the rest. The printed figures are halves that add up; the bar's geometry
// uses the exact watts.
struct DSDrawNowBlock {
    double machineWatts = 0;
    double poolWatts = 0;
    double horizonMinutes = 0;
    bool showsLegend = true;

    double restWatts() const;
    double printedRestWatts() const;
    double printedMachineWatts() const;
    // Nothing when the machine's draw is not above 0 (or not a number).
    std::optional<DSPowerBar> powerBar(const LocaleContext& context = LocaleContext::current()) const;

    bool operator==(const DSDrawNowBlock&) const = default;
};

} // namespace vantorel
