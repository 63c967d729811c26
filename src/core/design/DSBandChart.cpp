/*
 * Turns the band counts into column heights relative to the peak, share texts and colours.
 */
#include "core/design/DSBandChart.h"

#include <algorithm>

#include "core/design/ShareFormatter.h"

namespace vantorel {

std::vector<double> DSBandChart::fractions() const {
    std::vector<double> out;
    if (values.empty()) return out;
    const auto peak = *std::max_element(values.begin(), values.end());
    out.reserve(values.size());
    for (auto v : values) {
        // Counts below one, or a peak of zero or less, lie flat. Other counts get at least the
        // stub: counts {1, 100} give 0.14 and 1.0.
        if (peak <= 0 || v < 1) out.push_back(0);
        else out.push_back(std::max(static_cast<double>(v) / static_cast<double>(peak), minimumStub));
    }
    return out;
}

std::vector<std::string> DSBandChart::shares() const { return ShareFormatter::distributed(values); }

DSColor DSBandChart::tone(std::size_t index) const {
    // When the flag is set, only the final column takes the attention colour.
    return highlightsLast && index + 1 == values.size() ? DSColor::attention : DSColor::dataSecondary;
}

} // namespace vantorel
