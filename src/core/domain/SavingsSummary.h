#pragma once

#include <cstdint>

namespace vantorel {

// Minutes of battery life given back by measured manual quits, and how many
// quits, over the last seven days and over all time.
struct SavingsSummary {
    double weekMinutes = 0;
    std::int64_t weekCount = 0;
    double totalMinutes = 0;
    std::int64_t totalCount = 0;

    bool operator==(const SavingsSummary&) const = default;
};

} // namespace vantorel
