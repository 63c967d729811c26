#pragma once

#include <optional>
#include <vector>

#include "core/design/DSColor.h"
#include "core/design/DSRangeLegend.h"

namespace vantorel {

// A horizontal range bar with a main marker, an optional second marker and a
// warm zone from `warmFrom` (a fraction 0–1 of the range) to the end.
struct DSRangeBar {
    double lowerBound = 0;
    double upperBound = 0;
    double primary = 0;
    std::optional<double> secondary{};
    DSColor secondaryTone = DSColor::textSecondary;
    std::vector<DSRangeLegend::Item> legend{};
    double warmFrom = 1;

    bool operator==(const DSRangeBar&) const = default;
};

} // namespace vantorel
