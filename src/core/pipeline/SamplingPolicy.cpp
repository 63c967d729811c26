/*
 * Chooses a sampling interval from the load and checks it against the time since the last
 * collection.
 */
#include "core/pipeline/SamplingPolicy.h"

#include <cmath>

namespace vantorel {

double SamplingPolicy::interval(std::optional<double> watts) {
    if (!watts || std::isnan(*watts)) return 9;
    if (*watts < 3) return 27;
    if (*watts < 8) return 18;
    return 9;
}

bool SamplingPolicy::shouldCollect(Duration now, std::optional<double> recentWatts) const {
    if (!lastCollectDate_) return true;
    const double elapsed = toSeconds(now - *lastCollectDate_);
    // At 5 W, a sample is due once 18 s have elapsed.
    return interval(recentWatts) <= elapsed;
}

} // namespace vantorel
