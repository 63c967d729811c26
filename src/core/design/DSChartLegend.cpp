/*
 * Lays the legend entries in a row from the leading edge, each starting where the previous one
 * ended plus the entry spacing; width reads the row's end from the last entry.
 */
#include "core/design/DSChartLegend.h"

namespace vantorel {

std::vector<DSChartLegend::Entry> DSChartLegend::layout(const std::vector<double>& titleWidths, double lineBox) const {
    std::vector<Entry> out;
    out.reserve(items.size());
    double x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool area = items[i].sample.kind == SampleKind::area;
        const double h = area ? areaHeight : lineHeight;
        // A missing, zero, negative or NaN title width counts as 0, leaving just the swatch and
        // its spacing.
        const double title = i < titleWidths.size() && titleWidths[i] > 0 ? titleWidths[i] : 0;
        Entry e;
        e.swatchX = x;
        // Centred in the line box: in a 16-point box an area swatch sits at 3 and a 1.5-point line
        // at 7.25.
        e.swatchY = (lineBox - h) / 2;
        e.swatchWidth = swatchWidth;
        e.swatchHeight = h;
        // A line sample is a capsule: its radius is half its height.
        e.swatchRadius = area ? areaRadius : h / 2;
        e.titleX = x + swatchWidth + titleSpacing;
        e.width = swatchWidth + titleSpacing + title;
        out.push_back(e);
        x += e.width + entrySpacing;
    }
    return out;
}

double DSChartLegend::width(const std::vector<Entry>& entries) {
    if (entries.empty()) return 0;
    return entries.back().swatchX + entries.back().width;
}

} // namespace vantorel
