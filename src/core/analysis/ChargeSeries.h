#pragma once

#include <concepts>
#include <optional>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/store/WindowList.h"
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
    // The same over the store's shared windows, without copying them (a
    // template so that a braced empty list still means the vector).
    template <std::same_as<WindowList> Shared>
    static ChargeSeries make(const Shared& windows) {
        return makeShared(windows);
    }
    // A rise of at least 2 points across a gap means the adapter was in.
    static Kind gapKind(double from, double to);

    bool operator==(const ChargeSeries&) const = default;

private:
    static ChargeSeries makeShared(const WindowList& windows);
    template <class Windows>
    static ChargeSeries makeFrom(const Windows& windows);
};

} // namespace vantorel
