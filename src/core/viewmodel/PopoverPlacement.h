#pragma once

#include <optional>

namespace vantorel {

// Where the popover opens: next to the tray icon when the host tells where
// it is, else at the pointer, else in the top-right corner of the panel's
// screen; always inside the screen's available area. The popover opens away
// from the panel edge nearest its anchor, and a change of height keeps the
// edge it opened from in place.
struct PopoverPlacement {
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        int right() const { return x + width; }
        int bottom() const { return y + height; }
        bool operator==(const Rect&) const = default;
    };
    struct Point {
        int x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };

    // The space between the anchor and the popover.
    static constexpr int gap = 4;

    Point origin{};
    bool growsDown = true; // the top edge stays where it is; else the bottom

    // `anchor` is the tray icon's geometry; an empty one counts as none.
    static PopoverPlacement place(std::optional<Rect> anchor, std::optional<Point> pointer, Rect available, int width,
                                  int height);
    // The same placement at a new height, the anchored edge kept.
    PopoverPlacement resized(Rect available, int width, int oldHeight, int height) const;

    bool operator==(const PopoverPlacement&) const = default;
};

} // namespace vantorel
