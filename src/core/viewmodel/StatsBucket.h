#pragma once

#include <string>
#include <vector>

#include "core/support/Instant.h"

namespace vantorel {

// One column of the statistics overview: the energy of the windows that
// started within [id, end).
struct StatsBucket {
    Instant id{};                      // start of the bucket
    Instant end{};                     // id + the bucket width
    double appWh = 0;                  // attributed to application processes
    double baselineWh = 0;             // the rest of the bucket's energy, never below 0
    std::vector<std::string> windowIDs{}; // in timestamp order
    double measuredSeconds = 0;        // sum of the windows' durations

    double totalWh() const { return appWh + baselineWh; }
    double watts() const { return measuredSeconds / 3600.0 > 0 ? totalWh() / (measuredSeconds / 3600.0) : 0; }
    double appWatts() const { return measuredSeconds / 3600.0 > 0 ? appWh / (measuredSeconds / 3600.0) : 0; }

    bool operator==(const StatsBucket&) const = default;
};

} // namespace vantorel
