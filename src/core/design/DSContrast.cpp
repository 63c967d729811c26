/*
 * Computes WCAG relative luminance and contrast ratios from 0–255 channels and blends a
 * translucent ink over an opaque background. It also searches for the nearest lightness that
 * passes a caller's contrast test. The HSL helpers convert both ways, so the search can move
 * lightness alone while hue and saturation stay fixed.
 */
#include "core/design/DSContrast.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

double linear(double channel) {
    // Clamps to 0–255, scales to 0–1 and undoes the sRGB curve; values at or below 0.04045 take
    // the linear segment.
    const double c = std::clamp(channel, 0.0, 255.0) / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Hsl {
    double hue = 0; // 0 to 1
    double saturation = 0;
    double lightness = 0;
};

Hsl toHsl(DSRgb c) {
    const double r = c.red / 255, g = c.green / 255, b = c.blue / 255;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hsl out;
    out.lightness = (hi + lo) / 2;
    const double span = hi - lo;
    if (span <= 0) return out;
    out.saturation = out.lightness > 0.5 ? span / (2 - hi - lo) : span / (hi + lo);
    double h = 0;
    // Hue is counted in sixths; adding 6 when green is below blue keeps red-led hues positive
    // before the division by 6.
    if (hi == r) h = (g - b) / span + (g < b ? 6 : 0);
    else if (hi == g) h = (b - r) / span + 2;
    else h = (r - g) / span + 4;
    out.hue = h / 6;
    return out;
}

double channel(double p, double q, double t) {
    // Wraps t into 0 to 1, so hue plus or minus a third lands in the right sector.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// In whole channel steps, as the colour is drawn.
DSRgb toRgb(Hsl c) {
    if (c.saturation <= 0) {
        const double v = std::round(c.lightness * 255);
        return {v, v, v};
    }
    const double q = c.lightness < 0.5 ? c.lightness * (1 + c.saturation)
                                       : c.lightness + c.saturation - c.lightness * c.saturation;
    const double p = 2 * c.lightness - q;
    return {std::round(channel(p, q, c.hue + 1.0 / 3) * 255), std::round(channel(p, q, c.hue) * 255),
            std::round(channel(p, q, c.hue - 1.0 / 3) * 255)};
}

} // namespace

double DSContrast::luminance(DSRgb c) {
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double DSContrast::ratio(DSRgb a, DSRgb b) {
    const double la = luminance(a), lb = luminance(b);
    // Example: white and black have luminances 1 and 0, giving 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

DSRgb DSContrast::over(DSRgb ink, double opacity, DSRgb background) {
    const double a = std::clamp(opacity, 0.0, 1.0);
    return {ink.red * a + background.red * (1 - a), ink.green * a + background.green * (1 - a),
            ink.blue * a + background.blue * (1 - a)};
}

DSRgb DSContrast::reaching(DSRgb colour, bool darker, const std::function<bool(DSRgb)>& enough) {
    if (enough(colour)) return colour;
    Hsl hsl = toHsl(colour);
    const DSRgb end = darker ? DSRgb{0, 0, 0} : DSRgb{255, 255, 255};
    // When even black or white fails the test, that end is returned as the best that can be
    // reached.
    if (!enough(end)) return end;
    // The least change of lightness that is enough, to a thousandth.
    double near = hsl.lightness;
    double far = darker ? 0 : 1;
    // Twelve halvings of a span of at most 1 narrow it below 1/4096. far starts at an end that
    // passed and moves only to lightnesses whose rounded colour passed, so the result always meets
    // enough.
    for (int i = 0; i < 12; ++i) {
        hsl.lightness = (near + far) / 2;
        if (enough(toRgb(hsl))) far = hsl.lightness;
        else near = hsl.lightness;
    }
    hsl.lightness = far;
    return toRgb(hsl);
}

} // namespace vantorel
