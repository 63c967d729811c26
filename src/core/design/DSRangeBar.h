#pragma once

#include <optional>
#include <string>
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

    // Where a value lies on the track, 0–1; 0 for an empty or inverted range.
    double fraction(double value) const;
    // The bound in whole degrees, halves away from zero, a plain "-" for
    // negatives: -0.5 reads "-1 °C". "—" for a bound that is not finite.
    static std::string boundLabel(double celsius);

    bool operator==(const DSRangeBar&) const = default;
};

} // namespace vantorel
