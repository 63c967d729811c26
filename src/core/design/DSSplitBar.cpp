/*
 * Cleans segment shares, then lays them on a bar. layout subtracts the gaps first and splits what
 * is left, so a full set ends exactly at the track's end.
 */
#include "core/design/DSSplitBar.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

std::vector<double> DSSplitBar::normalise(const std::vector<double>& fractions) {
    std::vector<double> out;
    out.reserve(fractions.size());
    double sum = 0;
    for (double f : fractions) {
        out.push_back(std::isfinite(f) && f > 0 ? f : 0);
        sum += out.back();
    }
    // Sums at or below 1 stay as they are, and the rest of the track is left empty.
    if (sum > 1)
        for (double& f : out) f /= sum;
    return out;
}

std::vector<DSSplitBar::Span> DSSplitBar::layout(double width) const {
    std::vector<double> fractions;
    fractions.reserve(segments.size());
    for (const auto& s : segments) fractions.push_back(s.fraction);
    const auto shares = normalise(fractions);
    // n segments have n−1 gaps.
    const double gaps = segments.empty() ? 0 : gap * static_cast<double>(segments.size() - 1);
    const double usable = std::isfinite(width) ? std::max(width - gaps, 0.0) : 0.0;
    std::vector<Span> spans;
    spans.reserve(shares.size());
    double x = 0;
    // For example, width 100 with shares 0.5, 0.5, 0.5 normalises to thirds. The usable width is
    // 96, each segment is 32 wide, and x runs 0, 34, 68, ending at 100.
    for (double share : shares) {
        const double w = std::max(0.0, usable * share);
        spans.push_back({x, w});
        x += w + gap;
    }
    return spans;
}

} // namespace vantorel
