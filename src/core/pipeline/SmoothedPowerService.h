#pragma once

#include <optional>

namespace vantorel {

// Exponential average of the discharge watts with a 50-second time constant.
class SmoothedPowerService {
public:
    static constexpr double timeConstant = 50;

    // dt: seconds since the previous tick, measured on the clock that counts
    // through sleep. A reading that is absent, NaN or not above 0 changes nothing.
    void ingest(std::optional<double> dischargeWatts, double dt);
    void reset() { smoothedWatts_.reset(); }
    std::optional<double> smoothedWatts() const { return smoothedWatts_; }

private:
    std::optional<double> smoothedWatts_;
};

} // namespace vantorel
