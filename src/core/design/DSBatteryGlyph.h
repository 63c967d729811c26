#pragma once

#include <array>

namespace vantorel {

// A battery drawn on a grid of 13 units to its height (twice as wide as
// high), so it keeps its proportions at any size: a rounded body, a level
// fill from the left and an optional bolt knocked out of both. The bolt is
// 8 by 9 units, a plain zigzag of seven corners: narrower, it blurs into a
// blot at one pixel to the unit; taller, its knock-out cuts the outline.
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
    std::array<Point, 7> boltPath() const;

    // The glyph laid on a device's pixel grid, in device pixels: the image's
    // size, the strokes, the outline's and the fill's edges, the bolt's frame
    // and corners all on whole pixels, so no edge blurs into a grey half
    // pixel at any ratio.
    struct Pixels {
        int width = 0;
        int height = 0;
        double outlineWidth = 1;
        Rect shell{};
        double outlineRadius = 0;
        Rect fill{};
        double fillRadius = 0;
        double knockoutWidth = 2;
        Rect boltFrame{};
        std::array<Point, 7> bolt{};
        // One pixel to the unit: the bolt is drawn in whole pixels, without
        // the grey steps of smoothing that would make it a blot.
        bool sharpBolt = false;
        bool operator==(const Pixels&) const = default;
    };
    // A ratio that is not a positive number counts as 1.
    Pixels pixels(double devicePixelRatio) const;

    bool operator==(const DSBatteryGlyph&) const = default;
};

} // namespace vantorel
