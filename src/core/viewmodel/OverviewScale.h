#pragma once

namespace vantorel {

// The overview chart's ceiling and average line.
struct OverviewScale {
    double peakWatts = 0;    // the highest bucket
    double averageWatts = 0; // all buckets' energy per measured hour

    bool operator==(const OverviewScale&) const = default;
};

} // namespace vantorel
