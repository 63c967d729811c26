#pragma once

namespace vantorel {

// An opaque sRGB colour, each channel from 0 to 255.
struct DSRgb {
    double red = 0;
    double green = 0;
    double blue = 0;

    bool operator==(const DSRgb&) const = default;
};

} // namespace vantorel
