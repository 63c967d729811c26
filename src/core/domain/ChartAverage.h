#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantorel {

// The average mark of a bar chart: the measured average when there is one,
// else the mean of what is drawn, placed as a fraction of the ceiling.
struct ChartAverage {
    std::optional<double> watts{};
    std::optional<double> fraction{};

    ChartAverage(std::optional<double> measuredAverageWatts, std::optional<double> drawnAverageWatts,
                 std::optional<double> ceilingWatts) {
        watts = measuredAverageWatts && *measuredAverageWatts > 0 ? measuredAverageWatts : drawnAverageWatts;
        if (watts && ceilingWatts && *ceilingWatts > 0 && std::isfinite(*watts / *ceilingWatts))
            fraction = std::clamp(*watts / *ceilingWatts, 0.0, 1.0);
    }
};

} // namespace vantorel
