#pragma once

#include <string>
#include <vector>

#include "core/support/Instant.h"

namespace vantorel {

// Time series over a fixed window: lines and steps on the plot, shaded
// stretches as capsules on a rail under it, grid lines and ticks. Points
// outside the window are pinned to the plot's edges, not dropped.
struct DSLineChart {
    enum class SegmentKind { line, step, shaded, blank };

    struct Point {
        Instant at{};
        double value = 0;
        bool operator==(const Point&) const = default;
    };
    struct Segment {
        SegmentKind kind = SegmentKind::line;
        std::vector<Point> points{};
        bool operator==(const Segment&) const = default;
    };
    struct GridLine {
        double value = 0;
        std::string title{};
        bool operator==(const GridLine&) const = default;
    };
    struct Tick {
        Instant at{};
        std::string title{};
        bool operator==(const Tick&) const = default;
    };
    struct XY {
        double x = 0, y = 0;
        bool operator==(const XY&) const = default;
    };
    struct RailSpan {
        double x = 0, width = 0;
        bool operator==(const RailSpan&) const = default;
    };

    static constexpr double railGap = 4;
    static constexpr double railHeight = 4;
    static constexpr double labelGap = 3;
    static constexpr double labelRow = 14;
    static constexpr double minimumRail = 2;
    // A grid line's title stands this far above its line.
    static constexpr double gridTitleRise = 12;

    std::vector<Segment> segments{};
    Instant rangeStart{};
    Instant rangeEnd{};
    double valueLow = 0;
    double valueHigh = 0;
    std::vector<GridLine> grid{};
    std::vector<Tick> ticks{};
    double height = 96;

    double x(Instant at, double width) const;
    double y(double value, double height) const;
    // The vertices of a line or step segment; a step holds the previous
    // value until the next point's time.
    std::vector<XY> path(const Segment& segment, double width, double height) const;
    // A shaded segment's capsule on the rail, at least 2 points wide.
    RailSpan rail(const Segment& segment, double width) const;
    bool hasRail() const;
    // Room above the plot for the titles of grid lines near its top (the
    // title of a line at the top edge would otherwise stand outside the
    // chart).
    double topInset() const;
    // The room above the plot, the plot, the rail row when there is one, the
    // label row when there are ticks.
    double totalHeight() const;

    bool operator==(const DSLineChart&) const = default;
};

} // namespace vantorel
