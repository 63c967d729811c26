#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel {

// The application that had more than half of a session's energy.
struct Dominance {
    // Position of the first share strictly above 0.5.
    static std::optional<std::size_t> leader(const std::vector<double>& machineShares) {
        for (std::size_t i = 0; i < machineShares.size(); ++i)
            if (machineShares[i] > 0.5) return i;
        return std::nullopt;
    }
};

} // namespace vantorel
