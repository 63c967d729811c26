/*
 * Places icon drawings inside the square frame of side `size`. Symbols get a fixed-scale centred
 * square, and images get an aspect-fitted centred rectangle.
 */
#include "core/design/DSAppIcon.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

DSAppIcon::Box DSAppIcon::symbolBox() const {
    // At size 16 this gives a 14.08 side and an inset of 0.96.
    const double side = size * symbolScale;
    const double inset = (size - side) / 2;
    return {inset, inset, side, side};
}

DSAppIcon::Box DSAppIcon::imageBox(double imageWidth, double imageHeight) const {
    // The negated comparisons also reject NaN. Bad sizes give a zero box at the centre.
    if (!(imageWidth > 0) || !(imageHeight > 0) || !std::isfinite(imageWidth) || !std::isfinite(imageHeight))
        return {size / 2, size / 2, 0, 0};
    // The smaller ratio makes the longer side fit. A 32×16 image in 16 scales by 0.5 to 16×8 at y
    // 4.
    const double scale = std::min(size / imageWidth, size / imageHeight);
    const double w = imageWidth * scale;
    const double h = imageHeight * scale;
    return {(size - w) / 2, (size - h) / 2, w, h};
}

} // namespace vantorel
