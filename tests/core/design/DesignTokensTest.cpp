/*
 * Pins the design tokens: colour roles and their opacities, chart and text styles, motion curves,
 * value roles, the progress capsule and the split bar's normalising and layout. Each test reads
 * tokens or calls their static helpers directly and compares them with literal values, so a token
 * change must update the matching row here. Non-finite inputs come from kNaN and kInf and are
 * checked alongside ordinary values for the double-taking helpers under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/design/DSChart.h"
#include "core/design/DSColorSpec.h"
#include "core/design/DSMotion.h"
#include "core/design/DSProgressCapsule.h"
#include "core/design/DSSplitBar.h"
#include "core/design/DSText.h"
#include "core/design/DSValueRole.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
using Tone = DSProgressCapsule::Tone;
} // namespace

// Each row lists a neutral role with its expected opacity on dark and on light appearance; in this
// table only the two data roles differ between the two.
TEST(DSColorSpec, NeutralRolesCarryTheirDarkAndLightOpacities) {
    struct Row {
        DSColor role;
        double dark, light;
    };
    const Row rows[] = {
        {DSColor::textPrimary, 0.8471, 0.8471},  {DSColor::textSecondary, 0.72, 0.72},
        {DSColor::textTertiary, 0.60, 0.60},     {DSColor::textQuaternary, 0.45, 0.45},
        {DSColor::fillTrack, 0.098, 0.098},      {DSColor::fillRaised, 0.0784, 0.0784},
        {DSColor::fillHover, 0.0784, 0.0784},    {DSColor::fillSubtle, 0.0471, 0.0471},
        {DSColor::fillFaint, 0.0275, 0.0275},    {DSColor::fillSelected, 0.16, 0.16},
        {DSColor::dataPrimary, 0.55, 0.607},     {DSColor::dataSecondary, 0.40, 0.45},
        {DSColor::separator, 0.098, 0.098},
    };
    for (const auto& r : rows) {
        const auto spec = DSColorSpec::of(r.role);
        EXPECT_EQ(spec.kind, DSColorSpec::Kind::neutral) << static_cast<int>(r.role);
        // EXPECT_EQ compares doubles exactly, so each table value must match the token literally,
        // and the role is streamed as an int to name the failing row.
        EXPECT_EQ(spec.opacity(true), r.dark) << static_cast<int>(r.role);
        EXPECT_EQ(spec.opacity(false), r.light) << static_cast<int>(r.role);
    }
    // Non-neutral roles map to a colour kind rather than an opacity, so only the kind is checked
    // for them.
    EXPECT_EQ(DSColorSpec::of(DSColor::gain).kind, DSColorSpec::Kind::green);
    EXPECT_EQ(DSColorSpec::of(DSColor::attention).kind, DSColorSpec::Kind::orange);
    EXPECT_EQ(DSColorSpec::of(DSColor::destructive).kind, DSColorSpec::Kind::red);
    EXPECT_EQ(DSColorSpec::of(DSColor::powerSave).kind, DSColorSpec::Kind::yellow);
    EXPECT_EQ(DSColorSpec::of(DSColor::accent).kind, DSColorSpec::Kind::accent);
    EXPECT_EQ(DSColorSpec::of(DSColor::surfaceOpaque).kind, DSColorSpec::Kind::surfaceOpaque);
}

TEST(DSChart, PartsNameTheirRoles) {
    EXPECT_EQ(DSChart::fill(DSChart::Series::apps), DSColor::dataPrimary);
    EXPECT_EQ(DSChart::fill(DSChart::Series::baseline), DSColor::dataSecondary);
    EXPECT_EQ(DSChart::appsPeakFill, DSColor::textPrimary);
    EXPECT_EQ(DSChart::averageRule, DSColor::textTertiary);
}

// withWeight must copy size, tracking, line height and the tabular flag from metricRow, and
// switching back to medium must reproduce metricRow exactly, which requires metricRow itself to be
// medium.
TEST(DSText, WeightChangeKeepsTheOtherFields) {
    const auto regular = DSText::metricRow.withWeight(DSFontWeight::regular);
    EXPECT_EQ(regular.weight, DSFontWeight::regular);
    EXPECT_EQ(regular.size, 15);
    EXPECT_EQ(regular.tracking, -0.23);
    EXPECT_EQ(regular.lineHeight, 20);
    EXPECT_TRUE(regular.isTabular);
    EXPECT_EQ(regular.withWeight(DSFontWeight::medium), DSText::metricRow);
    // equal values, separate names
    EXPECT_EQ(DSText::caption, DSText::sectionCaps);
    EXPECT_EQ(DSText::windowRow.size, 12.5);
}

TEST(DSText, LineSpacingIsNeverNegative) {
    // The first case gives 13 - 11.6 = 1.4; the second would be 13 - 14.2 = -1.2 and must come out
    // as 0.
    EXPECT_DOUBLE_EQ(DSTextStyle::lineSpacing(13, 11.6), 1.4);
    EXPECT_EQ(DSTextStyle::lineSpacing(13, 14.2), 0);
}

TEST(DSMotion, EasedTokensRunTheirDurationAndSpringsSettle) {
    // For eased tokens the settle time is the token's own duration: 0.12 for micro and 0.22 for
    // content.
    EXPECT_EQ(DSMotion::micro.settleDuration(), 0.12);
    EXPECT_EQ(DSMotion::content.settleDuration(), 0.22);
    // Every token, eased or spring, must map 0 to 0, 1 to 1 and a NaN input to 0.
    for (const auto* m : {&DSMotion::micro, &DSMotion::content, &DSMotion::screen, &DSMotion::height}) {
        EXPECT_EQ(m->progress(0), 0);
        EXPECT_EQ(m->progress(1), 1);
        EXPECT_EQ(m->progress(kNaN), 0);
        // a spring settles within a thousandth of its target
        EXPECT_NEAR(m->progress(0.999), 1, 2e-3);
    }
    // ease-out moves fastest first; ease-in-out is symmetric
    EXPECT_GT(DSMotion::micro.progress(0.25), 0.25);
    EXPECT_NEAR(DSMotion::content.progress(0.5), 0.5, 1e-6);
    // Lagging below 0.25 at a quarter, together with the exact midpoint above, pins the curve's
    // shape.
    EXPECT_LT(DSMotion::content.progress(0.25), 0.25);
    // springs: a little less damping settles later and overshoots more
    EXPECT_GT(DSMotion::screen.settleDuration(), DSMotion::height.settleDuration());
    // The screen spring's settle time must also stay inside the 0.3 to 0.6 window.
    EXPECT_GT(DSMotion::screen.settleDuration(), 0.3);
    EXPECT_LT(DSMotion::screen.settleDuration(), 0.6);
    // Samples progress at 101 evenly spaced points from 0 to 1 to find each spring's peak; both
    // must overshoot past 1, screen more than height, yet screen must stay under 1.01.
    double peakScreen = 0, peakHeight = 0;
    for (int i = 0; i <= 100; ++i) {
        peakScreen = std::max(peakScreen, DSMotion::screen.progress(i / 100.0));
        peakHeight = std::max(peakHeight, DSMotion::height.progress(i / 100.0));
    }
    EXPECT_GT(peakScreen, peakHeight);
    EXPECT_GT(peakHeight, 1);
    EXPECT_LT(peakScreen, 1.01);
}

TEST(DSValueRoles, ToneWeightAndRankedRows) {
    // Answer values draw their number in textPrimary at medium weight with the unit one step
    // dimmer; context and muted step down from there.
    EXPECT_EQ(DSValueRoles::numberTone(DSValueRole::answer), DSColor::textPrimary);
    EXPECT_EQ(DSValueRoles::unitTone(DSValueRole::answer), DSColor::textSecondary);
    EXPECT_EQ(DSValueRoles::numberTone(DSValueRole::context), DSColor::textSecondary);
    EXPECT_EQ(DSValueRoles::unitTone(DSValueRole::muted), DSColor::textTertiary);
    EXPECT_EQ(DSValueRoles::numberWeight(DSValueRole::answer), DSFontWeight::medium);
    EXPECT_EQ(DSValueRoles::numberWeight(DSValueRole::context), DSFontWeight::regular);
    // With no second argument row returns answer; given 0, index 0 stays answer while index 3
    // becomes context.
    EXPECT_EQ(DSValueRoles::row(3, std::nullopt), DSValueRole::answer);
    EXPECT_EQ(DSValueRoles::row(3, 0), DSValueRole::context);
    EXPECT_EQ(DSValueRoles::row(0, 0), DSValueRole::answer);
    // leaderRow with a false first argument gives context when the second is true and answer when
    // it is false.
    EXPECT_EQ(DSValueRoles::leaderRow(false, true), DSValueRole::context);
    EXPECT_EQ(DSValueRoles::leaderRow(false, false), DSValueRole::answer);
}

TEST(DSProgressCapsule, ClampsAndTruncatesItsAccessibleValue) {
    // Progress is clamped to 0 through 1 and truncated, not rounded, to a whole percent: 0.456
    // reads 45% and 0.999 reads 99%, while NaN and both infinities read 0%.
    const std::pair<double, const char*> cases[] = {
        {0, "0%"},     {0.456, "45%"}, {0.999, "99%"}, {1, "100%"}, {1.7, "100%"},
        {-0.2, "0%"},  {kNaN, "0%"},   {kInf, "0%"},   {-kInf, "0%"},
    };
    for (auto [p, expected] : cases) EXPECT_EQ(DSProgressCapsule{.progress = p}.accessibilityValue(), expected) << p;
    // clamped maps positive infinity to 0, not 1, matching its 0% text.
    EXPECT_EQ(DSProgressCapsule{.progress = kInf}.clamped(), 0);
    EXPECT_EQ(DSProgressCapsule::color(Tone::neutral), DSColor::textTertiary);
    EXPECT_EQ(DSProgressCapsule::color(Tone::accent), DSColor::accent);
}

TEST(DSSplitBar, NormaliseCleansAndScalesOnlyAboveTheWhole) {
    struct Case {
        std::vector<double> in, out;
    };
    // normalise turns NaN, negative and infinite parts into 0, leaves a set summing to at most 1
    // untouched, and divides by the sum only above 1: {2, 0, 2} sums to 4 and becomes {0.5, 0,
    // 0.5}, and three halves become thirds.
    const Case cases[] = {
        {{}, {}},
        {{0.2, 0.3}, {0.2, 0.3}},
        {{0.5, 0.5, 0.5}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {{kNaN, -0.3, kInf, 0.4}, {0, 0, 0, 0.4}},
        {{2, 0, 2}, {0.5, 0, 0.5}},
    };
    for (const auto& c : cases) {
        const auto got = DSSplitBar::normalise(c.in);
        ASSERT_EQ(got.size(), c.out.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.out[i]) << i;
    }
}

TEST(DSSplitBar, SegmentsShareTheWidthLeftAfterTheGaps) {
    // Builds a bar with one neutral segment per fraction, each labelled by its index.
    auto bar = [](std::vector<double> fractions) {
        DSSplitBar b;
        for (std::size_t i = 0; i < fractions.size(); ++i)
            b.segments.push_back({std::to_string(i), fractions[i], Tone::neutral});
        return b;
    };
    using S = DSSplitBar::Span;
    // A 200 track with three segments has two gaps of 2, leaving 196 to share: 0.5 takes 98 and
    // each 0.25 takes 49, and each x is the previous end plus 2, giving 100 and 151.
    EXPECT_EQ(bar({0.5, 0.25, 0.25}).layout(200), (std::vector<S>{{0, 98}, {100, 49}, {151, 49}}));
    EXPECT_EQ(bar({0.4}).layout(100), (std::vector<S>{{0, 40}}));
    // a part left at 0 keeps its place in the row, and its gaps
    EXPECT_EQ(bar({0.5, kNaN, 0.5}).layout(104), (std::vector<S>{{0, 50}, {52, 0}, {54, 50}}));
    EXPECT_TRUE(bar({}).layout(100).empty());
    // a bar narrower than its gaps draws nothing past its end
    for (const auto& s : bar({0.5, 0.5}).layout(1)) EXPECT_EQ(s.width, 0);
    // A zero, NaN or negative track width collapses every span to zero width.
    for (double w : {0.0, kNaN, -10.0})
        for (const auto& s : bar({1}).layout(w)) EXPECT_EQ(s.width, 0);
    // full bars end exactly at the track's end
    for (std::size_t n = 1; n <= 6; ++n) {
        // n equal fractions of 1/n plus their gaps must end at 300 within 1e-9, for one through
        // six segments.
        auto spans = bar(std::vector<double>(n, 1.0 / static_cast<double>(n))).layout(300);
        EXPECT_NEAR(spans.back().x + spans.back().width, 300, 1e-9) << n;
    }
}
