#pragma once

#include <optional>
#include <vector>

#include "core/support/Instant.h"

namespace vantorel {

// Time-weighted average of watts over a sliding span of seconds.
class RollingWatts {
public:
    explicit RollingWatts(double window) : window_(window) {}

    // Ignored unless watts is finite and interval is finite and above 0.
    void add(double watts, double interval, Instant at);
    std::optional<double> average() const;
    double measuredSeconds() const;
    void reset() { samples_.clear(); }

    double window() const { return window_; }
    bool operator==(const RollingWatts&) const = default;

private:
    struct Sample {
        Instant at;
        double watts = 0;
        double seconds = 0;
        bool operator==(const Sample&) const = default;
    };
    double window_;
    std::vector<Sample> samples_;
};

} // namespace vantorel
