#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/design/DSColor.h"

namespace vantorel {

// Equal-width columns for a few ordered counts, normalised to the largest,
// with each column's whole-percent share under it.
struct DSBandChart {
    // A band with any count shows at least this share of the height.
    static constexpr double minimumStub = 0.14;

    std::vector<std::int64_t> values{};
    std::string lowerLabel{};
    std::string upperLabel{};
    bool highlightsLast = false;
    double height = 56;

    std::vector<double> fractions() const;
    std::vector<std::string> shares() const;
    DSColor tone(std::size_t index) const;

    bool operator==(const DSBandChart&) const = default;
};

} // namespace vantorel
