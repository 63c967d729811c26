/*
 * Places a hint bubble from the window's size and the dot's bounds, and classifies how the bubble
 * changes between two hint texts.
 */
#include "core/design/DSHintLayer.h"

#include <algorithm>

namespace vantorel {

DSHintLayer::Placement DSHintLayer::place(double layerWidth, double layerHeight, Anchor dot) {
    Placement p;
    p.width = std::max(0.0, std::min(layerWidth - 2 * margin, maxWidth));
    // Example: in a 400-wide window the bubble is 272 wide and x is at most 116, so a dot at 300
    // gives 116 and a dot at 50 gives 12.
    p.x = std::min(std::max(layerWidth - p.width - margin, margin), std::max(dot.midX() - p.width / 2, margin));
    p.below = dot.maxY < belowLimit * layerHeight;
    p.edgeY = p.below ? dot.maxY + gap : dot.minY - gap;
    return p;
}

DSHintLayer::Transition DSHintLayer::transition(const std::optional<std::string>& from,
                                                const std::optional<std::string>& to) {
    if (!from && !to) return Transition::none;
    if (!from) return Transition::appear;
    if (!to) return Transition::disappear;
    return *from == *to ? Transition::reposition : Transition::change;
}

} // namespace vantorel
