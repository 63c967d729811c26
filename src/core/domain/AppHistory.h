#pragma once

#include <optional>
#include <vector>

#include "core/domain/AppHistoryPoint.h"
#include "core/domain/AppHistoryProcess.h"

namespace vantorel {

// One application's history over an interval.
struct AppHistory {
    std::vector<AppHistoryPoint> points{}; // in time order
    double peakWatts = 0;
    std::optional<Instant> peakDate{};
    double avgWatts = 0;
    std::vector<AppHistoryProcess> processes{};

    static AppHistory empty() { return AppHistory{}; }
    bool operator==(const AppHistory&) const = default;
};

} // namespace vantorel
