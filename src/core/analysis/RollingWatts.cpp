/*
 * Stores each reading with its length and drops readings older than the window. average weights
 * each reading by its seconds.
 */
#include "core/analysis/RollingWatts.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

void RollingWatts::add(double watts, double interval, Instant at) {
    // A non-finite interval would turn the average into NaN for the whole span.
    if (!std::isfinite(watts) || !std::isfinite(interval) || !(interval > 0)) return;
    samples_.push_back({at, watts, interval});
    // Age is measured from the new sample's instant, so pruning happens only inside add. A sample
    // exactly window_ seconds old is kept.
    std::erase_if(samples_, [&](const Sample& s) { return at.secondsSince(s.at) > window_; });
}

std::optional<double> RollingWatts::average() const {
    double seconds = 0, weighted = 0;
    for (const auto& s : samples_) {
        seconds += s.seconds;
        weighted += s.watts * s.seconds;
    }
    // No samples gives no average. Example: 10 W for 2 s and 4 W for 1 s gives 24 / 3 = 8 W.
    if (!(seconds > 0)) return std::nullopt;
    return weighted / seconds;
}

double RollingWatts::measuredSeconds() const {
    double seconds = 0;
    for (const auto& s : samples_) seconds += s.seconds;
    return seconds;
}

} // namespace vantorel
