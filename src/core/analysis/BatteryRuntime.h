#pragma once

#include <optional>

namespace vantorel {

struct BatteryRuntime {
    // Minutes until empty at a load; absent unless remainingWh > 0 and the
    // load lies in 1...180 W.
    static std::optional<double> minutes(std::optional<double> remainingWh, std::optional<double> atWatts);
};

} // namespace vantorel
