/*
 * Computes layout and styling for the stacked column chart: axis label spacing, column positions
 * within a given width, rules on whether the average line shows and where its label sits, and the
 * fill and tap outcome for each column based on selection and peak ids.
 */
#include "core/design/DSBarChart.h"

#include <algorithm>
#include <cmath>

#include "core/design/DSChart.h"

namespace vantorel {

// (count + 4) / 5 rounds count / 5 up. Twelve columns give a stride of 3, labelling columns 0, 3,
// 6 and 9.
std::size_t DSBarChart::axisStride(std::size_t count) { return std::max<std::size_t>((count + 4) / 5, 1); }

bool DSBarChart::isLabelled(std::size_t index, std::size_t count) { return index % axisStride(count) == 0; }

std::optional<double> DSBarChart::columnsWidth() const {
    if (!maxColumnWidth || bars.empty()) return std::nullopt;
    const auto n = static_cast<double>(bars.size());
    // For example, five columns at most 20 wide take 5·20 + 4·4 = 116 points.
    return n * *maxColumnWidth + (n - 1) * spacing;
}

std::vector<DSBarChart::Span> DSBarChart::columnSpans(double width) const {
    std::vector<Span> spans;
    if (bars.empty()) return spans;
    const auto n = static_cast<double>(bars.size());
    // A non-finite width yields zero-width columns. The gaps come off first, so the columns share
    // only what remains.
    const double usable = std::isfinite(width) ? std::max(width - (n - 1) * spacing, 0.0) : 0.0;
    double w = usable / n;
    // The cap packs the columns to the leading edge, and a negative cap counts as zero.
    if (maxColumnWidth) w = std::min(w, std::max(*maxColumnWidth, 0.0));
    spans.reserve(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) spans.push_back({static_cast<double>(i) * (w + spacing), w});
    return spans;
}

bool DSBarChart::showsAverageRule() const { return average && *average > 0.04 && *average < 0.96; }

bool DSBarChart::labelSitsBelowRule() const {
    // At height 92, an average of 0.8 sits 18.4 points below the top, under 30, so the label moves
    // below the rule.
    return ceilingValue && average && height * (1 - *average) < crowdedTop;
}

bool DSBarChart::isSelected(const Bar& bar) const { return selection == bar.id; }

bool DSBarChart::isPeak(const Bar& bar) const { return peak == bar.id && !isSelected(bar); }

DSColor DSBarChart::appsTone(const Bar& bar) const {
    if (isSelected(bar)) return DSColor::accent;
    if (bar.tone) return *bar.tone;
    if (isPeak(bar)) return DSChart::appsPeakFill;
    return DSChart::appsFill;
}

std::optional<Instant> DSBarChart::tapResult(const Bar& bar) const {
    // Tapping the selected column hands back none, which clears the selection.
    if (isSelected(bar)) return std::nullopt;
    return bar.id;
}

} // namespace vantorel
