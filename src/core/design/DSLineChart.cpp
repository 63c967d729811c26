/*
 * Maps time to x and value to y within the plot, with y 0 at the top. It builds line and step
 * vertices and rail spans from those mappings and adds up the height the chart needs. topInset
 * calls y at the chart's own height, so grid titles near the top get room above the plot.
 */
#include "core/design/DSLineChart.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

double DSLineChart::x(Instant at, double width) const {
    const double span = rangeEnd.secondsSince(rangeStart);
    // A zero, negative or NaN window puts every point at the leading edge.
    if (!(span > 0)) return 0;
    const double v = width * at.secondsSince(rangeStart) / span;
    if (std::isnan(v) || v < 0) return 0;
    return std::min(v, width);
}

double DSLineChart::y(double value, double plotHeight) const {
    const double span = valueHigh - valueLow;
    double fraction = 0;
    if (span > 0) {
        fraction = (value - valueLow) / span;
        fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    }
    // y grows downward: valueLow maps to plotHeight and valueHigh to 0, while an empty or inverted
    // range puts everything on the bottom.
    return plotHeight * (1 - fraction);
}

std::vector<DSLineChart::XY> DSLineChart::path(const Segment& segment, double width, double plotHeight) const {
    std::vector<XY> out;
    out.reserve(segment.kind == SegmentKind::step ? segment.points.size() * 2 : segment.points.size());
    for (std::size_t i = 0; i < segment.points.size(); ++i) {
        const XY p{x(segment.points[i].at, width), y(segment.points[i].value, plotHeight)};
        // A step adds a corner at the new x with the previous y, so two points make three
        // vertices.
        if (i > 0 && segment.kind == SegmentKind::step) out.push_back({p.x, out.back().y});
        out.push_back(p);
    }
    return out;
}

DSLineChart::RailSpan DSLineChart::rail(const Segment& segment, double width) const {
    // An empty segment still gets a 2-point capsule at the leading edge.
    if (segment.points.empty()) return {0, minimumRail};
    double low = x(segment.points.front().at, width), high = low;
    for (const auto& p : segment.points) {
        const double v = x(p.at, width);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return {low, std::max(high - low, minimumRail)};
}

bool DSLineChart::hasRail() const {
    return std::any_of(segments.begin(), segments.end(), [](const Segment& s) { return s.kind == SegmentKind::shaded; });
}

double DSLineChart::topInset() const {
    double inset = 0;
    for (const auto& line : grid)
        if (!line.title.empty()) inset = std::max(inset, gridTitleRise - y(line.value, height));
    return inset;
}

double DSLineChart::totalHeight() const {
    double h = topInset() + height;
    if (hasRail()) h += railGap + railHeight;
    if (!ticks.empty()) h += labelGap + labelRow;
    return h;
}

} // namespace vantorel
