/*
 * Gives each animation token its timing curve: eased tokens map the share of their run through a
 * cubic Bézier, while springs use a damped-oscillator formula over their own settle time.
 * settleDuration and progress both read the spring's angular frequency from omega and clamp
 * damping the same way.
 */
#include "core/design/DSMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorel {

const DSMotion DSMotion::micro{Kind::easeOut, 0.12, 0, 1};
const DSMotion DSMotion::content{Kind::easeInOut, 0.22, 0, 1};
const DSMotion DSMotion::screen{Kind::spring, 0, 0.34, 0.9};
const DSMotion DSMotion::height{Kind::spring, 0, 0.34, 0.92};

namespace {

// A spring counts as settled once its envelope falls to a thousandth of the distance to its
// target.
constexpr double kSettle = 1e-3;

// y of the cubic Bézier from (0,0) to (1,1) with control points (x1,y1),
// (x2,y2), at the given x; x is increasing in the parameter, so bisect.
double bezier(double x1, double y1, double x2, double y2, double x) {
    auto coord = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1;
    // Forty halvings narrow the curve parameter to within about 2^-40 of the one whose x matches.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (coord(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return coord(y1, y2, (lo + hi) / 2);
}

// Angular frequency of one undamped period; the 1e-6 floor keeps a zero response from dividing by
// zero.
double omega(const DSMotion& m) { return 2 * std::numbers::pi / std::max(m.response, 1e-6); }

} // namespace

double DSMotion::settleDuration() const {
    if (kind != Kind::spring) return duration;
    const double z = std::clamp(damping, 0.05, 1.0);
    // Time for the envelope exp(-zωs) to fall to kSettle. For screen (response 0.34, damping 0.9),
    // ω ≈ 18.48 and ln(1000)/(0.9·18.48) ≈ 0.415 s.
    return std::log(1 / kSettle) / (z * omega(*this));
}

double DSMotion::progress(double t) const {
    // Written as !(t > 0) so that a NaN t also yields 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (kind) {
    case Kind::easeOut: return bezier(0, 0, 0.58, 1, t);
    case Kind::easeInOut: return bezier(0.42, 0, 0.58, 1, t);
    case Kind::spring: break;
    }
    const double w = omega(*this);
    const double z = std::clamp(damping, 0.05, 1.0);
    // t is a share of the run, so convert it to seconds before using the spring formula.
    const double s = t * settleDuration();
    // Critically damped response, which rises to 1 without overshoot.
    if (z >= 1) return 1 - std::exp(-w * s) * (1 + w * s);
    const double wd = w * std::sqrt(1 - z * z);
    // Underdamped response, which oscillates about 1 at the damped frequency wd.
    return 1 - std::exp(-z * w * s) * (std::cos(wd * s) + z * w / wd * std::sin(wd * s));
}

} // namespace vantorel
