/*
 * Keeps running sums for a least-squares fit of pack watts on chip watts and the display-on
 * fraction, so no points need to be stored. add folds in one point and tracks the lowest pack
 * reading among quiet points (chip ≤ 2.5 W), split by display on and off. fit first tries the
 * model with the display term and falls back to chip watts alone. Both fits reject slopes outside
 * 1..6 and negative floors, and scale their standard errors by standardErrorInflation. encode and
 * decodeFloorRegression carry the sums through JSON.
 */
#include "core/pipeline/FloorRegression.h"

#include <cmath>

namespace vantorel {

double FloorRegression::Fit::optimisticFloorWatts() const {
    // The lower bound never goes below 0 W.
    const double v = floorWatts - floorStandardError;
    return v < 0 ? 0 : v;
}

std::optional<FloorRegression::Fit::Bounds> FloorRegression::Fit::floorBoundsIfTrustworthy() const {
    // Trusted only with a positive standard error of at most 1.5 W and a floor no higher than the
    // quiet ceiling. A zero error is rejected here.
    if (!(floorStandardError > 0 && floorStandardError <= 1.5)) return std::nullopt;
    if (!quietFloorCeilingWatts || !(floorWatts <= *quietFloorCeilingWatts)) return std::nullopt;
    return Bounds{optimisticFloorWatts(), conservativeFloorWatts()};
}

void FloorRegression::add(double x, double y, double d) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(d)) return;
    // Points with negative chip watts, non-positive pack watts or a display fraction outside 0..1
    // are dropped without being counted.
    if (!(x >= 0) || !(y > 0) || !(d >= 0 && d <= 1)) return;
    // Quiet points have at most 2.5 W of chip power. A display fraction of 0.5 or more counts as
    // display on.
    if (x <= 2.5) {
        if (d >= 0.5) {
            // The first quiet point sets the minimum outright, because the stored 0 is not a
            // reading.
            quietMinPackDisplayOn = quietCountDisplayOn == 0 ? y : std::min(y, quietMinPackDisplayOn);
            ++quietCountDisplayOn;
        } else {
            quietMinPackDisplayOff = quietCountDisplayOff == 0 ? y : std::min(y, quietMinPackDisplayOff);
            ++quietCountDisplayOff;
        }
    }
    ++count;
    sumX += x;
    sumY += y;
    sumXY += x * y;
    sumXX += x * x;
    sumYY += y * y;
    sumD += d;
    sumDD += d * d;
    sumXD += x * d;
    sumDY += y * d;
}

bool FloorRegression::isFinite() const {
    for (double v : {sumX, sumY, sumXY, sumXX, sumYY, sumD, sumDD, sumXD, sumDY, quietMinPackDisplayOn,
                     quietMinPackDisplayOff})
        if (!std::isfinite(v)) return false;
    return true;
}

std::optional<FloorRegression::Fit> FloorRegression::fit() const {
    // Fewer than 40 points give no fit.
    if (count < minimumCount) return std::nullopt;
    if (auto f = fitWithDisplay()) return f;
    return fitWithoutDisplay();
}

std::optional<double> FloorRegression::quietFloorCeilingWatts(std::optional<double> displayWatts) const {
    // Needs five quiet points, and display-off points take priority. The ceiling is the lowest
    // quiet pack reading plus 1 W, minus the display watts for display-on points; for example, a 9
    // W minimum with D = 2 W gives 8 W.
    if (quietCountDisplayOff >= 5) return quietMinPackDisplayOff + 1;
    if (quietCountDisplayOn >= 5) return quietMinPackDisplayOn + 1 - displayWatts.value_or(0);
    return std::nullopt;
}

namespace {
struct Moments {
    double n, xb, yb, db, sxx, syy, sdd, sxy, sxd, sdy;
};
Moments moments(const FloorRegression& r) {
    Moments m{};
    m.n = static_cast<double>(r.count);
    m.xb = r.sumX / m.n;
    m.yb = r.sumY / m.n;
    m.db = r.sumD / m.n;
    // Centred sums are computed from the raw sums, as Sxx = Σx² − n·x̄², and likewise for the
    // other products.
    m.sxx = r.sumXX - m.xb * (m.xb * m.n);
    m.syy = r.sumYY - m.yb * (m.yb * m.n);
    m.sdd = r.sumDD - m.db * (m.db * m.n);
    m.sxy = r.sumXY - m.xb * m.n * m.yb;
    m.sxd = r.sumXD - m.xb * m.n * m.db;
    m.sdy = r.sumDY - m.db * m.n * m.yb;
    return m;
}
} // namespace

std::optional<FloorRegression::Fit> FloorRegression::fitWithDisplay() const {
    const Moments m = moments(*this);
    // The display term needs the display fraction to vary (variance of at least 0.01), and needs
    // both x and y to vary.
    if (!(m.sdd / m.n >= 0.01) || !(m.sxx > 0) || !(m.syy > 0)) return std::nullopt;
    // Solves the 2×2 normal equations by Cramer's rule. A determinant near 0 means x and d move
    // together and cannot be separated.
    const double det = m.sxx * m.sdd - m.sxd * m.sxd;
    if (!(std::fabs(det) > 1e-9)) return std::nullopt;
    const double k = (m.sdd * m.sxy - m.sxd * m.sdy) / det;
    const double D = (m.sxx * m.sdy - m.sxd * m.sxy) / det;
    // The intercept at zero chip watts with the display off is the floor.
    const double floor = m.yb - m.xb * k - m.db * D;
    if (!(k >= 1 && k <= 6) || !(D >= 0 && D <= 20) || !(floor >= 0) || !std::isfinite(floor)) return std::nullopt;
    double rss = m.syy - m.sxy * k - m.sdy * D;
    // Rounding can push the residual sum slightly below 0.
    if (rss < 0) rss = 0;
    // Three fitted parameters leave n − 3 degrees of freedom.
    const double s2 = count >= 4 ? rss / (m.n - 3) : 0;
    // The intercept variance comes from the inverse normal matrix, times the residual variance.
    const double varFloor =
        ((1 / m.n + m.xb * m.xb * m.sdd / det) + m.db * m.db * m.sxx / det - 2 * m.xb * m.db * m.sxd / det) * s2;
    const double varD = m.sxx / det * s2;
    Fit f;
    f.floorWatts = floor;
    f.floorStandardError = varFloor > 0 ? std::sqrt(varFloor) * standardErrorInflation : 0;
    f.wattsPerSoCWatt = k;
    f.displayWatts = D;
    f.displayStandardError = varD > 0 ? std::sqrt(varD) * standardErrorInflation : 0;
    f.sampleCount = count;
    f.rSquared = 1 - rss / m.syy;
    f.quietFloorCeilingWatts = quietFloorCeilingWatts(D);
    return f;
}

std::optional<FloorRegression::Fit> FloorRegression::fitWithoutDisplay() const {
    const Moments m = moments(*this);
    if (!(m.sxx > 0)) return std::nullopt;
    const double k = m.sxy / m.sxx;
    const double floor = m.yb - m.xb * k;
    if (!(k >= 1 && k <= 6) || !(floor >= 0) || !std::isfinite(floor)) return std::nullopt;
    if (!(m.syy > 0)) return std::nullopt;
    double rss = m.syy - m.sxy * k;
    if (rss < 0) rss = 0;
    // Two fitted parameters leave n − 2 degrees of freedom.
    const double s2 = count >= 3 ? rss / (m.n - 2) : 0;
    double se = std::sqrt((1 / m.n + m.xb * m.xb / m.sxx) * s2) * standardErrorInflation;
    // A non-finite error becomes 0, which floorBoundsIfTrustworthy then rejects.
    if (!std::isfinite(se)) se = 0;
    Fit f;
    f.floorWatts = floor;
    f.floorStandardError = se;
    f.wattsPerSoCWatt = k;
    f.sampleCount = count;
    f.rSquared = 1 - rss / m.syy;
    f.quietFloorCeilingWatts = quietFloorCeilingWatts(std::nullopt);
    return f;
}

Json encode(const FloorRegression& r) {
    return Json{{"count", r.count},
                {"sumX", r.sumX},
                {"sumY", r.sumY},
                {"sumXY", r.sumXY},
                {"sumXX", r.sumXX},
                {"sumYY", r.sumYY},
                {"sumD", r.sumD},
                {"sumDD", r.sumDD},
                {"sumXD", r.sumXD},
                {"sumDY", r.sumDY},
                {"quietCountDisplayOn", r.quietCountDisplayOn},
                {"quietMinPackDisplayOn", r.quietMinPackDisplayOn},
                {"quietCountDisplayOff", r.quietCountDisplayOff},
                {"quietMinPackDisplayOff", r.quietMinPackDisplayOff}};
}

namespace {
template <class T>
T memberOrZero(const Json& j, std::string_view key) {
    return optionalField<T>(j, key).value_or(T{});
}
} // namespace

// A thrown DecodeError makes FloorRegressionStore::restore drop every stored regression.
FloorRegression decodeFloorRegression(const Json& j) {
    if (!j.is_object()) throw DecodeError("regression is not an object");
    FloorRegression r;
    r.count = memberOrZero<std::int64_t>(j, "count");
    r.sumX = memberOrZero<double>(j, "sumX");
    r.sumY = memberOrZero<double>(j, "sumY");
    r.sumXY = memberOrZero<double>(j, "sumXY");
    r.sumXX = memberOrZero<double>(j, "sumXX");
    r.sumYY = memberOrZero<double>(j, "sumYY");
    r.sumD = memberOrZero<double>(j, "sumD");
    r.sumDD = memberOrZero<double>(j, "sumDD");
    r.sumXD = memberOrZero<double>(j, "sumXD");
    r.sumDY = memberOrZero<double>(j, "sumDY");
    r.quietCountDisplayOn = memberOrZero<std::int64_t>(j, "quietCountDisplayOn");
    r.quietMinPackDisplayOn = memberOrZero<double>(j, "quietMinPackDisplayOn");
    r.quietCountDisplayOff = memberOrZero<std::int64_t>(j, "quietCountDisplayOff");
    r.quietMinPackDisplayOff = memberOrZero<double>(j, "quietMinPackDisplayOff");
    return r;
}

} // namespace vantorel
