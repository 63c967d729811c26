#pragma once

#include <optional>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/support/Instant.h"

namespace vantorel {

// The charge curve of a stretch of energy windows: measured runs joined by
// straight gap segments, each gap marked as mains or unmeasured.
struct ChargeSeries {
    enum class Kind { measured, mains, unmeasured };

    struct Point {
        Instant at;
        double percent = 0;
        bool operator==(const Point&) const = default;
    };

    struct Segment {
        Kind kind = Kind::measured;
        std::vector<Point> points; // in time order
        bool operator==(const Segment&) const = default;
    };

    std::vector<Segment> segments;
    double measuredSeconds = 0;
    std::optional<double> lowestPercent;

    // Any order of windows; windows without both charges are ignored.
    static ChargeSeries make(const std::vector<EnergyWindow>& windows);
    // A rise of at least 2 points across a gap means the adapter was in.
    static Kind gapKind(double from, double to);

    bool operator==(const ChargeSeries&) const = default;
};

} // namespace vantorel
