#pragma once

#include <array>

namespace vantorel {

// A battery drawn on a grid of 13 units to its height (twice as wide as
// high), so it keeps its proportions at any size: a rounded body, a level
// fill from the left and an optional bolt knocked out of both.
struct DSBatteryGlyph {
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Point {
        double x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };

    double level = 0;
    bool showsBolt = false;
    double size = 25;

    double height() const { return size * 0.5; }
    double unit() const { return height() / 13; }
    double outlineWidth() const { return unit(); }
    double outlineRadius() const { return 4 * unit(); }
    double fillRadius() const { return 2 * unit(); }
    // The knock-out band is twice the outline: 1 unit clear either side.
    double knockoutWidth() const { return 2 * unit(); }
    // The outline's centre line, so its stroke lies wholly inside the frame.
    Rect shell() const;
    // Never negative: a level below 0 draws no fill.
    Rect fill() const;
    Rect boltFrame() const;
    std::array<Point, 6> boltPath() const;

    bool operator==(const DSBatteryGlyph&) const = default;
};

} // namespace vantorel
