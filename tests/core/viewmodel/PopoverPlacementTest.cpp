#include <gtest/gtest.h>

#include "core/viewmodel/PopoverPlacement.h"
#include "core/viewmodel/PopoverToggle.h"

using namespace vantorel;

namespace {
using Rect = PopoverPlacement::Rect;
using Point = PopoverPlacement::Point;
// A 1920 × 1080 screen with a 32-pixel panel along the top.
constexpr Rect screen{0, 32, 1920, 1048};
} // namespace

TEST(PopoverPlacement, OpensNextToTheAnchorAwayFromThePanelAndInsideTheScreen) {
    const struct {
        const char* name;
        std::optional<Rect> anchor;
        std::optional<Point> pointer;
        Point origin;
        bool growsDown;
    } cases[] = {
        {"icon in a top panel", Rect{1500, 4, 24, 24}, std::nullopt, {1352, 32}, true},
        {"icon in a bottom panel", Rect{1500, 1084, 24, 24}, std::nullopt, {1352, 680}, false},
        {"icon at the right end", Rect{1900, 4, 20, 24}, std::nullopt, {1600, 32}, true},
        {"icon at the left end", Rect{0, 4, 20, 24}, std::nullopt, {0, 32}, true},
        {"no icon geometry: the pointer", std::nullopt, Point{800, 10}, {640, 32}, true},
        {"an empty geometry counts as none", Rect{0, 0, 0, 0}, Point{800, 1070}, {640, 666}, false},
        {"neither: the top-right corner", std::nullopt, std::nullopt, {1596, 36}, true},
    };
    for (const auto& c : cases) {
        const auto p = PopoverPlacement::place(c.anchor, c.pointer, screen, 320, 400);
        EXPECT_EQ(p.origin, c.origin) << c.name;
        EXPECT_EQ(p.growsDown, c.growsDown) << c.name;
    }
}

TEST(PopoverPlacement, AHeightChangeKeepsThePanelEdgeInPlace) {
    const auto down = PopoverPlacement::place(Rect{1500, 4, 24, 24}, std::nullopt, screen, 320, 400);
    EXPECT_EQ(down.resized(screen, 320, 400, 560).origin, down.origin);

    const auto up = PopoverPlacement::place(Rect{1500, 1084, 24, 24}, std::nullopt, screen, 320, 400);
    const auto taller = up.resized(screen, 320, 400, 560);
    EXPECT_EQ(taller.origin.y + 560, up.origin.y + 400); // the bottom edge stays
    // Taller than there is room for: kept inside, the top edge winning.
    EXPECT_EQ(up.resized(screen, 320, 400, 2000).origin.y, screen.y);
}

TEST(PopoverToggle, ClickOpensAndClosesAndTheClosingOutsideClickDoesNotReopen) {
    using Action = PopoverToggle::Action;
    const Instant t0 = Instant::fromMillis(1'000'000);
    PopoverToggle toggle;
    EXPECT_EQ(toggle.activated(t0, false), Action::show);
    EXPECT_EQ(toggle.activated(t0.addingSeconds(1), true), Action::hide);

    // The popover closed itself on the press outside it, then the click arrives.
    toggle.popoverClosed(t0.addingSeconds(5));
    EXPECT_EQ(toggle.activated(t0.addingSeconds(5.1), false), Action::none);
    // The next click opens it again, however soon.
    EXPECT_EQ(toggle.activated(t0.addingSeconds(5.2), false), Action::show);

    // Closed by Escape or focus loss a while ago: a click opens.
    toggle.popoverClosed(t0.addingSeconds(10));
    EXPECT_EQ(toggle.activated(t0.addingSeconds(10.5), false), Action::show);
}
