/*
 * Checks the fit of watts against chip watts and display level by feeding it points from a line
 * with known coefficients and comparing what `fit()` recovers. Beyond the coefficients, the tests
 * cover the forty-point minimum, the rejection of implausible coefficients and the quiet-floor
 * ceiling. They also cover the bounds derived from the floor's standard error, the filtering of
 * bad inputs and the JSON round trip with its tolerance rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pipeline/FloorRegression.h"

using namespace vantorel;

namespace {
// y = floor + k·x + D·d plus a small deterministic wobble.
FloorRegression line(int n, double floor, double k, double D, bool varyDisplay = true, double wobble = 0.2) {
    FloorRegression r;
    for (int i = 0; i < n; ++i) {
        // x cycles through 3..9, so the chip-watts column always has spread.
        const double x = 3 + (i % 7);
        // With varyDisplay every third point has the display off (0) and the rest on (1). Without
        // it d is always 1, which makes the display column indistinguishable from the intercept.
        const double d = varyDisplay ? (i % 3 == 0 ? 0.0 : 1.0) : 1.0;
        // The noise is deterministic and bounded by ±wobble, so the tolerances below hold on every
        // run.
        const double noise = wobble * std::sin(i * 1.7);
        r.add(x, floor + k * x + D * d + noise, d);
    }
    return r;
}
} // namespace

TEST(FloorRegression, NeedsFortyPoints) {
    // 39 points give no fit and 40 give one, so forty is the smallest count accepted.
    EXPECT_FALSE(line(39, 5, 2, 1.5).fit());
    const auto f = line(40, 5, 2, 1.5).fit();
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->floorWatts, 5, 0.3);
    EXPECT_NEAR(f->wattsPerSoCWatt, 2, 0.1);
    ASSERT_TRUE(f->displayWatts);
    EXPECT_NEAR(*f->displayWatts, 1.5, 0.2);
    EXPECT_EQ(f->sampleCount, 40);
    EXPECT_GT(f->floorStandardError, 0);
    EXPECT_GT(f->rSquared, 0.9);
}

TEST(FloorRegression, ConstantDisplayFallsBackToChipWattsAlone) {
    const auto f = line(60, 5, 2, 1.5, false).fit();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->displayWatts);
    EXPECT_FALSE(f->displayStandardError);
    // With d fixed at 1 the display term cannot be separated, so the floor absorbs it: 5 + 1.5 =
    // 6.5.
    EXPECT_NEAR(f->floorWatts, 6.5, 0.3); // the display power is folded into the floor
}

TEST(FloorRegression, ImplausibleFitsAreAbsent) {
    struct Case {
        double floor, k, D;
    };
    // The wobble of 0.01 leaves the fit near exact, so each absence comes from the coefficients
    // themselves: slope 0.9, slope 6.1 and floor −3.
    for (const Case c : {Case{5, 0.9, 1}, Case{5, 6.1, 1}, Case{-3, 2, 1}}) {
        EXPECT_FALSE(line(80, c.floor, c.k, c.D, false, 0.01).fit()) << c.floor << " " << c.k;
    }
    // A display power out of range drops the display fit; the fallback may still fit.
    const auto f = line(80, 5, 2, 20.5, true, 0.01).fit();
    // The whole fit may be absent here, so only its display term is asserted, and only when a fit
    // exists.
    if (f) { EXPECT_FALSE(f->displayWatts); }
    const auto g = line(80, 5, 2, -0.1, true, 0.01).fit();
    if (g) { EXPECT_FALSE(g->displayWatts); }
}

TEST(FloorRegression, QuietCeiling) {
    FloorRegression r;
    for (double y : {5.6, 5.2, 6.0, 5.9, 7.0}) r.add(1.0, y, 0.0);
    // The expected 6.2 equals the lowest reading, 5.2, plus 1.0.
    EXPECT_NEAR(*r.quietFloorCeilingWatts(std::nullopt), 6.2, 1e-12);

    FloorRegression s;
    for (int i = 0; i < 4; ++i) s.add(2.5, 5.0, 0.2);
    for (double y : {7.0, 7.5, 8.0, 8.1, 9.0, 7.2}) s.add(2.0, y, 1.0);
    // A display level of 0.2 is counted as display off, while the six points at 1.0 are not.
    EXPECT_EQ(s.quietCountDisplayOff, 4);
    // The expected 6.5 equals the lowest display-off reading, 5.0, plus the 1.5 passed in.
    EXPECT_NEAR(*s.quietFloorCeilingWatts(1.5), 6.5, 1e-12);
    EXPECT_FALSE(FloorRegression().quietFloorCeilingWatts(1.0));
}

TEST(FloorRegression, TrustedBoundsNeedAModestErrorAndAQuietCeiling) {
    FloorRegression::Fit f;
    f.floorWatts = 6.3;
    f.floorStandardError = 0.5;
    f.quietFloorCeilingWatts = 6.2;
    EXPECT_FALSE(f.floorBoundsIfTrustworthy()); // above the ceiling
    f.floorWatts = 6.0;
    // Accepted bounds are the floor plus and minus its standard error: 6.0 ± 0.5.
    EXPECT_EQ(f.floorBoundsIfTrustworthy(), (FloorRegression::Fit::Bounds{5.5, 6.5}));
    f.floorStandardError = 0;
    EXPECT_FALSE(f.floorBoundsIfTrustworthy());
    f.floorStandardError = 1.51;
    EXPECT_FALSE(f.floorBoundsIfTrustworthy());
    f.floorStandardError = 1.0;
    f.quietFloorCeilingWatts.reset();
    EXPECT_FALSE(f.floorBoundsIfTrustworthy());
    f.floorWatts = 0.4;
    f.floorStandardError = 0.5;
    // 0.4 − 0.5 would be −0.1; the optimistic floor does not go below zero.
    EXPECT_EQ(f.optimisticFloorWatts(), 0);
}

TEST(FloorRegression, IgnoresPointsOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    FloorRegression r;
    struct P {
        double x, y, d;
    };
    // Each point is rejected: a NaN or infinite value, negative x, a y of zero, or a display level
    // outside 0..1.
    for (const P p : {P{nan, 5, 1}, P{1, inf, 1}, P{1, 5, nan}, P{-0.1, 5, 1}, P{1, 0, 1}, P{1, 5, 1.01}, P{1, 5, -0.01}})
        r.add(p.x, p.y, p.d);
    // Rejected points leave no trace, so the regression still equals a default one.
    EXPECT_EQ(r, FloorRegression());
    // Zero for x and for d lies inside the accepted range.
    r.add(0, 5, 0);
    EXPECT_EQ(r.count, 1);
}

TEST(FloorRegression, StoredFormTolerantOfMissingMembersStrictOnTypes) {
    const auto r = line(45, 5, 2, 1.5);
    EXPECT_EQ(decodeFloorRegression(encode(r)), r);
    Json j = encode(r);
    // The encoded object carries fourteen members.
    EXPECT_EQ(j.size(), 14u);
    j.erase("sumXD");
    // A missing member decodes as zero instead of failing.
    EXPECT_EQ(decodeFloorRegression(j).sumXD, 0);
    j["count"] = "45";
    // A member of the wrong type, here a string count, throws.
    EXPECT_THROW(decodeFloorRegression(j), DecodeError);
}
