#pragma once

#include <optional>
#include <string>

namespace vantorel {

// Where a hint's bubble goes in its window: centred on the dot where it
// fits, never nearer than 12 points to either edge, below a dot in the upper
// part of the window and above one lower down.
struct DSHintLayer {
    struct Anchor {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        double midX() const { return (minX + maxX) / 2; }
    };
    struct Placement {
        double width = 0;
        double x = 0;
        bool below = true;
        // Below: the bubble's top edge. Above: its bottom edge.
        double edgeY = 0;
        bool operator==(const Placement&) const = default;
    };

    static constexpr double margin = 12;
    static constexpr double maxWidth = 272;
    static constexpr double gap = 6;
    static constexpr double belowLimit = 0.62;

    // How the bubble changes between two hints (none: no hint). The motion
    // is keyed on the text: a new text animates, the same text at a new
    // place moves there at once.
    enum class Transition { none, appear, disappear, change, reposition };
    static Transition transition(const std::optional<std::string>& from, const std::optional<std::string>& to);

    // The bubble's shadow: black at this opacity, blurred over `shadowRadius`,
    // shifted down.
    static constexpr double shadowOpacity = 0.28;
    static constexpr double shadowRadius = 10;
    static constexpr double shadowOffsetY = 4;

    // A window narrower than the two margins gives a bubble 0 wide, never a
    // negative one.
    static Placement place(double layerWidth, double layerHeight, Anchor dot);
};

} // namespace vantorel
