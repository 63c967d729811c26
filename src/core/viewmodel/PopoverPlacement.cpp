/*
 * Computes the popover's top-left origin, trying a usable anchor, then the pointer as a zero-size
 * anchor, then the screen's top-right corner. Each coordinate is clamped with `keepInside`, and
 * `resized` reuses a stored placement at a new height.
 */
#include "core/viewmodel/PopoverPlacement.h"

#include <algorithm>

namespace vantorel {

namespace {
// Keeps [start, start + length) inside [lo, hi); the start edge wins when
// it does not fit.
int keepInside(int start, int length, int lo, int hi) { return std::max(lo, std::min(start, hi - length)); }
} // namespace

PopoverPlacement PopoverPlacement::place(std::optional<Rect> anchor, std::optional<Point> pointer, Rect available,
                                         int width, int height) {
    // A zero-size or negative-size anchor is dropped so that the pointer can stand in for it.
    if (anchor && (anchor->width <= 0 || anchor->height <= 0)) anchor.reset();
    if (!anchor && pointer) anchor = Rect{pointer->x, pointer->y, 0, 0};
    PopoverPlacement placement;
    if (!anchor) {
        // The corner fallback sits `gap` in from the right and top edges; only x is clamped, and
        // `growsDown` keeps its true default.
        placement.origin = {available.right() - width - gap, available.y + gap};
        placement.origin.x = keepInside(placement.origin.x, width, available.x, available.right());
        return placement;
    }
    // Example: with an available area from y 0 to 1080 and an icon centred at y 1070, the distance
    // to the top is 1070 and to the bottom 10, so `growsDown` is false and the popover opens above
    // the icon.
    const int centreX = anchor->x + anchor->width / 2;
    const int centreY = anchor->y + anchor->height / 2;
    // A panel along the top opens the popover downwards, one along the bottom upwards.
    placement.growsDown = centreY - available.y < available.bottom() - centreY;
    placement.origin.x = keepInside(centreX - width / 2, width, available.x, available.right());
    // Opening upwards puts the popover's bottom edge `gap` above the anchor's top.
    const int y = placement.growsDown ? anchor->bottom() + gap : anchor->y - gap - height;
    placement.origin.y = keepInside(y, height, available.y, available.bottom());
    return placement;
}

PopoverPlacement PopoverPlacement::resized(Rect available, int width, int oldHeight, int height) const {
    PopoverPlacement next = *this;
    next.origin.x = keepInside(origin.x, width, available.x, available.right());
    // When growing upwards the bottom edge stays put: origin y 700 at old height 300 and new
    // height 400 moves to 600.
    const int y = growsDown ? origin.y : origin.y + oldHeight - height;
    next.origin.y = keepInside(y, height, available.y, available.bottom());
    return next;
}

} // namespace vantorel
