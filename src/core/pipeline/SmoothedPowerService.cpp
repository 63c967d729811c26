#include "core/pipeline/SmoothedPowerService.h"

#include <cmath>

namespace vantorel {

void SmoothedPowerService::ingest(std::optional<double> dischargeWatts, double dt) {
    if (!dischargeWatts || !(*dischargeWatts > 0) || !std::isfinite(*dischargeWatts)) return;
    const double w = *dischargeWatts;
    if (!smoothedWatts_) {
        smoothedWatts_ = w;
        return;
    }
    // A bad interval must never poison the average: treat it as no time passed.
    const double safeDt = std::isfinite(dt) && dt > 0 ? dt : 0;
    const double alpha = 1 - std::exp(-safeDt / timeConstant);
    smoothedWatts_ = *smoothedWatts_ + alpha * (w - *smoothedWatts_);
}

} // namespace vantorel
