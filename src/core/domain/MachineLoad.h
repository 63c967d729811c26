#pragma once

#include <optional>

namespace vantorel {

// The machine's own load on mains: adapter power minus pack power.
struct MachineLoad {
    // wallWatts − packWatts when both are present and the difference lies in
    // 1…180 W inclusive; anything else (NaN included) is absent.
    static std::optional<double> watts(std::optional<double> wallWatts, std::optional<double> packWatts) {
        if (!wallWatts || !packWatts) return std::nullopt;
        const double load = *wallWatts - *packWatts;
        if (!(load >= 1.0 && load <= 180.0)) return std::nullopt;
        return load;
    }
};

} // namespace vantorel
