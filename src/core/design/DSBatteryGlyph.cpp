#include "core/design/DSBatteryGlyph.h"

#include <algorithm>

namespace vantorel {

DSBatteryGlyph::Rect DSBatteryGlyph::shell() const {
    const double half = outlineWidth() / 2;
    return {half, half, size - outlineWidth(), height() - outlineWidth()};
}

DSBatteryGlyph::Rect DSBatteryGlyph::fill() const {
    const double inset = 2 * unit();
    return {inset, inset, std::max(0.0, (size - 2 * inset) * level), height() - 2 * inset};
}

DSBatteryGlyph::Rect DSBatteryGlyph::boltFrame() const {
    const double h = 9 * unit();
    const double w = h * 5 / 9;
    return {(size - w) / 2, (height() - h) / 2, w, h};
}

std::array<DSBatteryGlyph::Point, 6> DSBatteryGlyph::boltPath() const {
    static constexpr std::array<Point, 6> shape{
        {{0.62, 0.00}, {0.05, 0.56}, {0.42, 0.56}, {0.34, 1.00}, {0.95, 0.42}, {0.56, 0.42}}};
    const Rect r = boltFrame();
    std::array<Point, 6> out{};
    for (std::size_t i = 0; i < shape.size(); ++i)
        out[i] = {r.x + shape[i].x * r.width, r.y + shape[i].y * r.height};
    return out;
}

} // namespace vantorel
