#include "core/design/DSBatteryGlyph.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
// The bolt's frame in units: as tall as fits inside the outline with the
// knock-out's clear unit above and below it, so the outline stays whole.
constexpr double kBoltHeight = 9;
constexpr double kBoltWidth = 8;
} // namespace

DSBatteryGlyph::Rect DSBatteryGlyph::shell() const {
    const double half = outlineWidth() / 2;
    return {half, half, size - outlineWidth(), height() - outlineWidth()};
}

DSBatteryGlyph::Rect DSBatteryGlyph::fill() const {
    const double inset = 2 * unit();
    return {inset, inset, std::max(0.0, (size - 2 * inset) * level), height() - 2 * inset};
}

DSBatteryGlyph::Rect DSBatteryGlyph::boltFrame() const {
    const double h = kBoltHeight * unit();
    const double w = kBoltWidth * unit();
    return {(size - w) / 2, (height() - h) / 2, w, h};
}

namespace {
// Down the top stroke, out along the step, to the bottom point and back.
constexpr std::array<DSBatteryGlyph::Point, 7> kBolt{
    {{0.56, 0.00}, {1.00, 0.00}, {0.62, 0.40}, {1.00, 0.40}, {0.00, 1.00}, {0.38, 0.58}, {0.00, 0.58}}};

// Whole pixels, and at least `least` of them.
double whole(double pixels, double least = 0) { return std::max(least, std::round(pixels)); }
} // namespace

std::array<DSBatteryGlyph::Point, 7> DSBatteryGlyph::boltPath() const {
    const Rect r = boltFrame();
    std::array<Point, 7> out{};
    for (std::size_t i = 0; i < kBolt.size(); ++i) out[i] = {r.x + kBolt[i].x * r.width, r.y + kBolt[i].y * r.height};
    return out;
}

DSBatteryGlyph::Pixels DSBatteryGlyph::pixels(double devicePixelRatio) const {
    const double s = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    Pixels p;
    p.width = static_cast<int>(whole(size * s, 1));
    p.height = static_cast<int>(whole(height() * s, 1));
    const double w = p.width;
    const double h = p.height;
    const double u = unit() * s;
    // The outline's outer edge is the image's edge; its stroke is whole pixels.
    p.outlineWidth = whole(u, 1);
    const double half = p.outlineWidth / 2;
    p.shell = {half, half, w - p.outlineWidth, h - p.outlineWidth};
    p.outlineRadius = outlineRadius() * s;
    const double inset = whole(2 * u, p.outlineWidth + 1);
    const double fillLevel = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    p.fill = {inset, inset, std::max(0.0, whole((w - 2 * inset) * fillLevel)), std::max(0.0, h - 2 * inset)};
    p.fillRadius = fillRadius() * s;
    p.knockoutWidth = whole(knockoutWidth() * s, 2);
    // The bolt's frame in whole pixels, centred; its corners on pixel corners.
    const double boltHeight = whole(kBoltHeight * u, 1);
    const double boltWidth = whole(kBoltWidth * u, 1);
    p.boltFrame = {std::floor((w - boltWidth) / 2), std::floor((h - boltHeight) / 2), boltWidth, boltHeight};
    p.sharpBolt = p.outlineWidth < 2;
    for (std::size_t i = 0; i < kBolt.size(); ++i)
        p.bolt[i] = {p.boltFrame.x + std::round(kBolt[i].x * boltWidth),
                     p.boltFrame.y + std::round(kBolt[i].y * boltHeight)};
    return p;
}

} // namespace vantorel
