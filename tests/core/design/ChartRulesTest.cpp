/*
 * Exercises the layout and decision rules behind chart, glyph and row pieces by feeding plain
 * numbers, instants or strings to static helpers or small value objects and comparing against
 * hand-worked results. The draw-now tests check that printed watts, rounded to halves, still add
 * up. The bar, band, line and range chart tests check axis labels, fractions, clamping and rule
 * placement, and the battery glyph is checked in points and on device pixels. The remaining tests
 * cover hint bubble placement and motion, promise lines, highlight ranges, badge colours, row
 * chevrons, list separators and power groups. Times come from at(i), so positions read as plain
 * seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/design/DSBadge.h"
#include "core/design/DSBandChart.h"
#include "core/design/DSBarChart.h"
#include "core/design/DSBatteryGlyph.h"
#include "core/design/DSDrawNowBlock.h"
#include "core/design/DSHintLayer.h"
#include "core/design/DSLineChart.h"
#include "core/design/DSPowerGroup.h"
#include "core/design/DSPromiseLine.h"
#include "core/design/DSRangeBar.h"
#include "core/design/DSRecCard.h"
#include "core/design/DSTemplateParts.h"
#include "core/design/DSWindowList.h"
#include "core/design/DSWindowRow.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
// A fixed English locale in UTC, so watt figures and captions compare against literal English
// text.
const LocaleContext kChartEnglish{"en_US", "UTC"};

// The instant i whole seconds after the epoch; fromMillis takes milliseconds, hence i * 1000.
Instant at(int i) { return Instant::fromMillis(i * 1000); }
} // namespace

TEST(DSDrawNowBlock, PrintedHalvesAddUpToThePrintedTotal) {
    struct Row {
        double machine, pool;
        double rest, total;
        const char *poolText, *restText, *totalText;
    };
    // Figures print to the nearest half watt: 3.3 W shows as 3.5 and the 10.2 W machine as 10.0.
    // The rest is the printed difference 10.0 − 3.5 = 6.5, so the two legend values add up to the
    // printed total. In the second row the pool prints "< 0.5" while the machine's 0.3 rounds up
    // to 0.5.
    const Row rows[] = {
        {10.2, 3.3, 6.5, 10.0, "3.5", "6.5", "10.0"},
        {0.3, 0.1, 0.5, 0.5, "< 0.5", "0.5", "0.5"},
        // The pool above the machine: no rest, the total is the rounded pool.
        {4.0, 6.2, 0.0, 6.0, "6.0", "< 0.5", "6.0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.machine);
        // The third value is the averaging horizon in minutes, the same one the caption test
        // varies.
        const DSDrawNowBlock block{r.machine, r.pool, 5};
        EXPECT_DOUBLE_EQ(block.printedRestWatts(), r.rest);
        EXPECT_DOUBLE_EQ(block.printedMachineWatts(), r.total);
        const auto bar = block.powerBar(kChartEnglish);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->total, r.totalText);
        EXPECT_EQ(bar->totalUnit, "W");
        ASSERT_EQ(bar->legend.size(), 2u);
        EXPECT_EQ(bar->legend[0].value, r.poolText);
        EXPECT_EQ(bar->legend[1].value, r.restText);
        EXPECT_EQ(bar->legend[0].templateText, "Apps %@");
        EXPECT_EQ(bar->legend[1].templateText, "Screen and system %@");
    }
}

TEST(DSDrawNowBlock, SegmentsUseExactWattsAndNoDrawShowsNothing) {
    // Segments use unrounded watts: a 6.2 W pool over a 4.0 W machine gives an apps fraction of
    // 1.55, above 1, and a zero rest.
    const auto bar = DSDrawNowBlock{4.0, 6.2, 5}.powerBar(kChartEnglish);
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->segments.size(), 2u);
    EXPECT_EQ(bar->segments[0].id, "apps");
    EXPECT_DOUBLE_EQ(bar->segments[0].fraction, 6.2 / 4.0);
    EXPECT_EQ(bar->segments[1].id, "rest");
    EXPECT_EQ(bar->segments[1].fraction, 0);

    // The extra parentheses keep the braced initializer's commas from splitting the macro's
    // arguments. A machine draw of zero, minus one or NaN gives an empty optional.
    for (double machine : {0.0, -1.0, kNaN}) EXPECT_FALSE((DSDrawNowBlock{machine, 1, 5}.powerBar(kChartEnglish))) << machine;

    // The fourth field set to false drops the legend but keeps the total and the caption.
    const auto quiet = DSDrawNowBlock{10.2, 3.3, 5, false}.powerBar(kChartEnglish);
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->legend.empty());
    EXPECT_EQ(quiet->total, "10.0");
    EXPECT_TRUE(quiet->legendCaption);
}

TEST(DSDrawNowBlock, CaptionNamesTheHorizon) {
    // Dereferences both optionals unchecked, relying on the 10 W draw to produce a bar and a
    // caption for every horizon listed.
    const auto caption = [](double minutes) { return *DSDrawNowBlock{10, 3, minutes}.powerBar(kChartEnglish)->legendCaption; };
    EXPECT_EQ(caption(0.5), "average over 30 sec");
    EXPECT_EQ(caption(-1), "average over —");
    EXPECT_EQ(caption(kInf), "average over —");
}

TEST(DSBarChart, DateScaleLabelsAtMostFiveColumnsFromTheFirst) {
    struct Row {
        std::size_t count, stride;
    };
    // The strides match ceil(count / 5), with 1 for an empty chart: 6 and 10 columns give 2, 12
    // give 3, and 24 give 5.
    for (const auto& r : {Row{0, 1}, Row{1, 1}, Row{5, 1}, Row{6, 2}, Row{10, 2}, Row{12, 3}, Row{24, 5}})
        EXPECT_EQ(DSBarChart::axisStride(r.count), r.stride) << r.count;

    std::vector<std::size_t> labelled;
    for (std::size_t i = 0; i < 12; ++i)
        if (DSBarChart::isLabelled(i, 12)) labelled.push_back(i);
    // With 12 columns and a stride of 3, the labelled indices start at 0 and step by 3.
    EXPECT_EQ(labelled, (std::vector<std::size_t>{0, 3, 6, 9}));
}

TEST(DSBarChart, AverageRuleAndItsLabel) {
    struct Row {
        std::optional<double> average;
        bool hasCeiling;
        double height;
        bool rule, below;
    };
    // A present average shows its rule at 0.5 and 0.6 but not at 0.04 or 0.96, nor for NaN or no
    // average. The label moves below the rule only with a ceiling label on the shorter 64-point
    // chart.
    const Row rows[] = {
        {0.5, false, 92, true, false},   {0.04, false, 92, false, false}, {0.96, false, 92, false, false},
        {kNaN, false, 92, false, false}, {std::nullopt, true, 92, false, false},
        {0.6, true, 64, true, true},     {0.6, false, 64, true, false},   {0.6, true, 92, true, false},
    };
    for (const auto& r : rows) {
        DSBarChart chart;
        chart.height = r.height;
        chart.average = r.average;
        // Only the ceiling label's presence matters here; its text is never compared.
        if (r.hasCeiling) chart.ceilingValue = DSChartValue{"12", "W"};
        SCOPED_TRACE(r.average.value_or(-1));
        EXPECT_EQ(chart.showsAverageRule(), r.rule);
        EXPECT_EQ(chart.labelSitsBelowRule(), r.below);
    }
}

TEST(DSBarChart, ColumnToneSelectionAndPackedWidth) {
    DSBarChart chart;
    // plain and other have no colour of their own, while own carries gain. With no peak and no
    // selection, a plain column is drawn in dataPrimary.
    const DSBarChart::Bar plain{at(1), 0.5, 0.1}, own{at(2), 0.5, 0.1, DSColor::gain}, other{at(3), 0.2, 0};
    chart.bars = {plain, own, other};
    EXPECT_EQ(chart.appsTone(plain), DSColor::dataPrimary);

    // Once a column is the peak, its own colour shows.
    chart.peak = at(2);
    EXPECT_EQ(chart.appsTone(own), DSColor::gain);
    EXPECT_TRUE(chart.isPeak(own));

    // Selecting the peak's column turns it accent and drops its peak status. Tapping it again
    // gives nullopt, while tapping another column returns that column's instant.
    chart.selection = at(2);
    EXPECT_EQ(chart.appsTone(own), DSColor::accent);
    EXPECT_FALSE(chart.isPeak(own));
    EXPECT_EQ(chart.tapResult(own), std::nullopt);
    EXPECT_EQ(chart.tapResult(other), at(3));

    chart.peak = at(3);
    // A peak column without a colour of its own is drawn in textPrimary.
    EXPECT_EQ(chart.appsTone(other), DSColor::textPrimary);

    // Without maxColumnWidth there is no packed width.
    EXPECT_FALSE(chart.columnsWidth());
    using Span = DSBarChart::Span;
    // 68 points over three columns with two 4-point gaps: (68 − 8) / 3 = 20 each.
    EXPECT_EQ(chart.columnSpans(68), (std::vector<Span>{{0, 20}, {24, 20}, {48, 20}}));
    chart.maxColumnWidth = 10;
    // Packed to the leading edge, ending where columnsWidth says.
    EXPECT_EQ(chart.columnSpans(68), (std::vector<Span>{{0, 10}, {14, 10}, {28, 10}}));
    // When offered too little, the widths clamp at zero but the 4-point gaps stay, so the spans
    // start at 0, 4 and 8.
    EXPECT_EQ(chart.columnSpans(2), (std::vector<Span>{{0, 0}, {4, 0}, {8, 0}}));
    // Three 10-point columns and two 4-point gaps make 38.
    EXPECT_EQ(chart.columnsWidth(), 3 * 10 + 2 * 4);
    chart.bars.clear();
    // An empty chart has no packed width either, even with maxColumnWidth set.
    EXPECT_FALSE(chart.columnsWidth());
}

TEST(DSTemplateParts, SplitsAtTheFirstPlaceholder) {
    struct Row {
        const char *text, *before, *after;
    };
    // Only the first "%@" splits, and the after part stops at a second placeholder, so "a %@ b %@
    // c" gives " b ". Without a placeholder the whole text is the before part.
    const Row rows[] = {
        {"%@", "", ""},
        {"avg %@", "avg ", ""},
        {"average %@ now", "average ", " now"},
        {"a %@ b %@ c", "a ", " b "},
        {"plain", "plain", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(DSTemplateParts::of(r.text), (DSTemplateParts{r.before, r.after})) << r.text;
}

TEST(DSBandChart, FractionsShareAndTone) {
    struct Row {
        std::vector<std::int64_t> values;
        std::vector<double> fractions;
    };
    // Fractions are against the largest value, 2 of 4 giving 0.5. The 1 beside 10 is expected at
    // 0.14 rather than its 0.1 ratio, and all-zero or negative values give zeros.
    const Row rows[] = {
        {{10, 1, 0}, {1, 0.14, 0}},
        {{4, 2}, {1, 0.5}},
        {{0, 0}, {0, 0}},
        {{-3, -1}, {0, 0}},
        {{}, {}},
    };
    for (const auto& r : rows) {
        DSBandChart chart;
        chart.values = r.values;
        EXPECT_EQ(chart.fractions(), r.fractions);
        EXPECT_EQ(chart.shares().size(), r.values.size());
    }

    DSBandChart zero;
    zero.values = {0, 0};
    // With a zero total, each share is an empty string rather than a percentage.
    EXPECT_EQ(zero.shares(), (std::vector<std::string>{"", ""}));
    DSBandChart counts;
    counts.values = {10, 1, 0};
    // Shares are of the total 11: 10/11 ≈ 90.9% rounds to 91%, and 1/11 ≈ 9.1% to 9%.
    EXPECT_EQ(counts.shares(), (std::vector<std::string>{"91%", "9%", "0%"}));

    DSBandChart one;
    one.values = {5};
    EXPECT_EQ(one.tone(0), DSColor::dataSecondary);
    // highlightsLast recolours only the last value: alone it is attention, and once a second value
    // follows, the first returns to dataSecondary.
    one.highlightsLast = true;
    EXPECT_EQ(one.tone(0), DSColor::attention);
    one.values = {5, 3};
    EXPECT_EQ(one.tone(0), DSColor::dataSecondary);
    EXPECT_EQ(one.tone(1), DSColor::attention);
}

TEST(DSBatteryGlyph, GeometryOnTheThirteenUnitGrid) {
    // A size of 26 makes one unit exactly one point.
    const DSBatteryGlyph glyph{1, true, 26};
    EXPECT_DOUBLE_EQ(glyph.unit(), 1);
    // At level 1 the fill is 22 units wide and ends 2 units from the right.
    EXPECT_EQ(glyph.fill(), (DSBatteryGlyph::Rect{2, 2, 22, 9}));
    // The outline's centre line, so a 1-unit stroke stays inside the frame.
    EXPECT_EQ(glyph.shell(), (DSBatteryGlyph::Rect{0.5, 0.5, 25, 12}));

    struct Row {
        double level, width;
    };
    // Fill width scales the 22 fill units by level: 0.5 gives 11, and a negative level clamps to
    // 0.
    for (const auto& r : {Row{0, 0}, Row{0.5, 11}, Row{-0.3, 0}})
        EXPECT_DOUBLE_EQ((DSBatteryGlyph{r.level, false, 26}.fill().width), r.width) << r.level;

    // The unit is half the size over 13, here 12.5 / 13 for a 25-point glyph.
    EXPECT_DOUBLE_EQ((DSBatteryGlyph{1, false, 25}.unit()), 12.5 / 13);
}

TEST(DSBatteryGlyph, BoltIsCentredInsideTheOutline) {
    const DSBatteryGlyph glyph{1, true, 26};
    // With unit 1, the bolt frame is 8 by 9 units at x 9, level with the fill's 9-unit height
    // starting at y 2.
    EXPECT_EQ(glyph.boltFrame(), (DSBatteryGlyph::Rect{9, 2, 8, 9}));
    const auto path = glyph.boltPath();
    // The first path point sits 56% across the frame's width on its top edge.
    EXPECT_EQ(path[0], (DSBatteryGlyph::Point{9 + 0.56 * 8, 2}));
    EXPECT_EQ(path[4], (DSBatteryGlyph::Point{9, 11})) << "the bottom point";
    // The knock-out band (1 unit clear either side of the bolt's edge) cuts
    // the fill but stops at the outline, which stays whole.
    const double clear = glyph.knockoutWidth() / 2;
    for (const auto& p : path) {
        EXPECT_GE(p.x - clear, glyph.outlineWidth());
        EXPECT_LE(p.x + clear, glyph.size - glyph.outlineWidth());
        EXPECT_GE(p.y - clear, glyph.outlineWidth());
        EXPECT_LE(p.y + clear, glyph.height() - glyph.outlineWidth());
    }
    // The knock-out band is twice the outline width, so one outline width stays clear on either
    // side of the bolt's edge.
    EXPECT_DOUBLE_EQ(glyph.knockoutWidth(), 2 * glyph.outlineWidth());
}

TEST(DSBatteryGlyph, OnDevicePixelsEveryEdgeIsWhole) {
    // A value counts as whole when rounding leaves it unchanged; NaN never does, since it equals
    // nothing.
    const auto whole = [](double v) { return v == std::round(v); };
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        for (const double level : {0.0, 0.62, 1.0}) {
            SCOPED_TRACE(::testing::Message() << "ratio " << ratio << ", level " << level);
            const auto px = DSBatteryGlyph{level, true, 25}.pixels(ratio);
            // Image size is the point size times the ratio, rounded: at 1.25, 25 × 1.25 = 31.25
            // gives 31, and 12.5 × 1.25 = 15.625 gives 16.
            EXPECT_EQ(px.width, std::lround(25 * ratio));
            EXPECT_EQ(px.height, std::lround(12.5 * ratio));
            EXPECT_TRUE(whole(px.outlineWidth) && px.outlineWidth >= 1);
            EXPECT_TRUE(whole(px.knockoutWidth) && px.knockoutWidth >= 2);
            // The outline's stroke runs from the image's edges inwards.
            EXPECT_EQ(px.shell.x - px.outlineWidth / 2, 0);
            EXPECT_EQ(px.shell.y - px.outlineWidth / 2, 0);
            EXPECT_EQ(px.shell.x + px.shell.width + px.outlineWidth / 2, px.width);
            EXPECT_EQ(px.shell.y + px.shell.height + px.outlineWidth / 2, px.height);
            for (const double v : {px.fill.x, px.fill.y, px.fill.width, px.fill.height}) EXPECT_TRUE(whole(v)) << v;
            EXPECT_GE(px.fill.x, px.outlineWidth + 1) << "a clear pixel inside the outline";
            // The fill is centred vertically: the gap below it equals the gap above.
            EXPECT_EQ(px.fill.y + px.fill.height, px.height - px.fill.y);
            for (const auto& p : px.bolt) {
                EXPECT_TRUE(whole(p.x) && whole(p.y));
                EXPECT_GE(p.x, px.boltFrame.x);
                EXPECT_LE(p.x, px.boltFrame.x + px.boltFrame.width);
            }
            // The knock-out around the bolt leaves the outline whole.
            EXPECT_GE(px.boltFrame.y - px.knockoutWidth / 2, px.outlineWidth);
            EXPECT_LE(px.boltFrame.y + px.boltFrame.height + px.knockoutWidth / 2, px.height - px.outlineWidth);
            // One pixel to the unit: the bolt is drawn without smoothing.
            EXPECT_EQ(px.sharpBolt, px.outlineWidth == 1);
        }
    }
    // The panel's 25-point glyph at ratio 1: 25 by 13 pixels, a 1-pixel
    // outline, the fill 2 pixels in, a bolt 8 by 9 pixels.
    const DSBatteryGlyph panel{1, true, 25};
    const auto one = panel.pixels(1);
    EXPECT_EQ(one.fill, (DSBatteryGlyph::Rect{2, 2, 21, 9}));
    EXPECT_EQ(one.boltFrame, (DSBatteryGlyph::Rect{8, 2, 8, 9}));
    // A ratio of zero or NaN yields the same pixels as ratio 1.
    EXPECT_EQ(panel.pixels(0), one) << "no ratio counts as 1";
    EXPECT_EQ(panel.pixels(std::nan("")), one);
    const DSBatteryGlyph half{0.5, true, 25};
    EXPECT_EQ(half.pixels(1).fill.width, 11) << "half of 21 pixels, rounded";
}

TEST(DSHintLayer, BubbleStaysInsideTheWindow) {
    struct Row {
        double layerWidth;
        double dotMidX;
        double width, x;
    };
    // The bubble is at most 272 wide and held 12 points from either edge. With 720 points and a
    // dot at 710 it sits at 720 − 12 − 272 = 436, centred on a dot at 300 it sits at 300 − 136 =
    // 164, and a 280-point layer leaves 280 − 24 = 256.
    const Row rows[] = {
        {720, 710, 272, 436},  // near the trailing edge: held 12 points in
        {720, 5, 272, 12},     // near the leading edge
        {720, 300, 272, 164},  // centred on the dot
        {280, 140, 256, 12},   // a narrow popover: spans it with margins
        {280, 270, 256, 12},
        {296, 200, 272, 12},
        {20, 10, 0, 12},       // narrower than the margins: never negative
    };
    for (const auto& r : rows) {
        // The dot is a 10-point box around dotMidX, from 100 to 110 down a 500-point layer.
        const auto p = DSHintLayer::place(r.layerWidth, 500, {r.dotMidX - 5, 100, r.dotMidX + 5, 110});
        EXPECT_DOUBLE_EQ(p.width, r.width) << r.layerWidth << " " << r.dotMidX;
        EXPECT_DOUBLE_EQ(p.x, r.x) << r.layerWidth << " " << r.dotMidX;
    }
}

TEST(DSHintLayer, BubbleGoesBelowADotInTheUpperPart) {
    const auto below = DSHintLayer::place(400, 1000, {10, 600, 20, 610});
    EXPECT_TRUE(below.below);
    // The bubble's edge keeps 6 points from the dot: 610 + 6 = 616 below, and 610 − 6 = 604 above.
    EXPECT_DOUBLE_EQ(below.edgeY, 616);
    const auto above = DSHintLayer::place(400, 1000, {10, 610, 20, 620});
    EXPECT_FALSE(above.below);
    EXPECT_DOUBLE_EQ(above.edgeY, 604);
}

TEST(DSHintLayer, MotionIsKeyedOnTheText) {
    using T = DSHintLayer::Transition;
    const std::optional<std::string> none;
    struct Row {
        std::optional<std::string> from, to;
        T transition;
    };
    // Text is compared exactly: the same text only repositions, a change of letter case counts as
    // a new text, and an empty string is still a text that appears and disappears.
    const Row rows[] = {
        {none, none, T::none},           {none, "why", T::appear},
        {"why", none, T::disappear},     {"why", "why", T::reposition},
        {"why", "how", T::change},       {"why", "Why", T::change},
        {"", none, T::disappear},        {none, "", T::appear},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DSHintLayer::transition(r.from, r.to), r.transition)
            << r.from.value_or("(none)") << " -> " << r.to.value_or("(none)");
}

TEST(DSPromiseLine, WorthShowingOnlyWhenTheShownTimesDiffer) {
    struct Row {
        std::optional<double> minutes, stretch;
        bool worth;
    };
    // Missing, NaN, infinite or negative inputs in these rows are never worth showing.
    const Row rows[] = {
        {120, 0.04, false}, {60, 0.05, true},   {50, 0.05, false},        {40, 0.1, true},
        {0.2, 20, true},    {std::nullopt, 0.2, false}, {60, std::nullopt, false},
        {kNaN, 0.2, false}, {60, kNaN, false},  {kInf, 0.2, false},
        {30.4, 0.099, true}, {-100, -0.5, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DSPromiseLine::isWorthShowing(r.minutes, r.stretch), r.worth)
            << r.minutes.value_or(-1) << " " << r.stretch.value_or(-1);
}

TEST(DSRangeBar, BoundLabelsAndMarkerPositions) {
    struct Label {
        double celsius;
        const char* text;
    };
    // Bounds print as whole degrees: -0.5 goes to -1 °C, -0.4 to 0 °C with no minus sign, and NaN
    // prints a dash.
    for (const auto& r : {Label{21.5, "22 °C"}, Label{38.49, "38 °C"}, Label{-0.5, "-1 °C"}, Label{-0.4, "0 °C"},
                          Label{kNaN, "— °C"}})
        EXPECT_EQ(DSRangeBar::boundLabel(r.celsius), r.text) << r.celsius;

    DSRangeBar bar;
    bar.lowerBound = 20;
    bar.upperBound = 40;
    struct Pos {
        double value, fraction;
    };
    // Positions are clamped to 0…1 across the 20…40 range, so 30 sits at 0.5, 10 and 50 at the
    // ends, and NaN at 0.
    for (const auto& r : {Pos{30, 0.5}, Pos{10, 0}, Pos{50, 1}, Pos{kNaN, 0}})
        EXPECT_DOUBLE_EQ(bar.fraction(r.value), r.fraction) << r.value;
    bar.upperBound = 20;
    // An upper bound equal to the lower leaves no range, and the value sits at 0.
    EXPECT_EQ(bar.fraction(30), 0);
}

TEST(DSLineChart, PointsArePinnedToThePlot) {
    DSLineChart chart;
    chart.rangeStart = at(0);
    chart.rangeEnd = at(100);
    chart.valueLow = 0;
    chart.valueHigh = 100;
    struct Row {
        int second;
        double value, x, y;
    };
    // Over a 200-wide, 96-tall plot of 0…100 seconds and values, 50 s maps to x 100 and the value
    // 50 to y 48 from the top. Times and values outside the range clamp to the edges, and NaN
    // lands on the bottom.
    const Row rows[] = {
        {50, 50, 100, 48}, {-10, 150, 0, 0}, {200, -5, 200, 96}, {0, kNaN, 0, 96},
    };
    for (const auto& r : rows) {
        EXPECT_DOUBLE_EQ(chart.x(at(r.second), 200), r.x) << r.second;
        EXPECT_DOUBLE_EQ(chart.y(r.value, 96), r.y) << r.value;
    }
    // Empty window and empty value range: everything at the leading edge and
    // on the bottom.
    DSLineChart flat = chart;
    flat.rangeEnd = flat.rangeStart;
    flat.valueHigh = flat.valueLow;
    EXPECT_EQ(flat.x(at(50), 200), 0);
    EXPECT_EQ(flat.y(80, 96), 96);
    // A shaded rail over an empty window still spans 2 points at the leading edge.
    EXPECT_EQ(flat.rail({DSLineChart::SegmentKind::shaded, {{at(10), 0}, {at(90), 0}}}, 200),
              (DSLineChart::RailSpan{0, 2}));
}

TEST(DSLineChart, StepsHoldThePreviousValue) {
    DSLineChart chart;
    chart.rangeStart = at(0);
    chart.rangeEnd = at(100);
    chart.valueHigh = 100;
    using K = DSLineChart::SegmentKind;
    using XY = DSLineChart::XY;
    const std::vector<DSLineChart::Point> points{{at(0), 10}, {at(50), 50}, {at(100), 20}};
    // Each step draws a horizontal run at the previous value before its vertical jump. With height
    // 100, value 10 gives y 90 up to x 50, then 50 up to x 100, and then the final jump to 80.
    EXPECT_EQ(chart.path({K::step, points}, 100, 100),
              (std::vector<XY>{{0, 90}, {50, 90}, {50, 50}, {100, 50}, {100, 80}}));
    EXPECT_EQ(chart.path({K::line, points}, 100, 100), (std::vector<XY>{{0, 90}, {50, 50}, {100, 80}}));
    EXPECT_TRUE(chart.path({K::line, {}}, 100, 100).empty());

    // A single point gets a 2-point rail; points out of order span from the earliest to the
    // latest, 20 to 60 as {20, 40}.
    EXPECT_EQ(chart.rail({K::shaded, {{at(30), 0}}}, 100), (DSLineChart::RailSpan{30, 2}));
    EXPECT_EQ(chart.rail({K::shaded, {{at(60), 0}, {at(20), 0}}}, 100), (DSLineChart::RailSpan{20, 40}));

    // The plot alone is 96 tall; a shaded segment adds 8 for its rail, and a tick row adds another
    // 17.
    EXPECT_EQ(chart.totalHeight(), 96);
    chart.segments = {{K::blank, points}};
    EXPECT_EQ(chart.totalHeight(), 96) << "a blank segment adds no rail";
    chart.segments.push_back({K::shaded, points});
    EXPECT_EQ(chart.totalHeight(), 104);
    chart.ticks = {{at(0), "0:00"}};
    EXPECT_EQ(chart.totalHeight(), 121);
}

TEST(DSLineChart, TitlesNearTheTopGetRoomAboveThePlot) {
    struct Row {
        std::vector<DSLineChart::GridLine> grid;
        double inset;
    };
    // Plot 0…100 over 96 points: a title stands 12 points above its line.
    const Row rows[] = {
        {{{100, "100%"}, {50, "50%"}, {0, ""}}, 12},
        {{{100, ""}, {50, "50%"}}, 0},   // an untitled line at the top needs no room
        {{{95, "95%"}}, 12 - 4.8},
        {{{150, "over"}}, 12},          // pinned to the top edge like the points
        {{{80, "80%"}, {0, "0%"}}, 0},
        {{}, 0},
    };
    for (const auto& r : rows) {
        DSLineChart chart;
        chart.valueHigh = 100;
        chart.grid = r.grid;
        EXPECT_NEAR(chart.topInset(), r.inset, 1e-9) << r.grid.size();
        EXPECT_NEAR(chart.totalHeight(), 96 + r.inset, 1e-9);
    }
}

TEST(DSRecCard, HighlightsTheFirstExactOccurrence) {
    using R = DSRecCard::Range;
    const std::optional<std::string> none;
    const std::optional<R> plain;
    struct Row {
        const char* title;
        std::optional<std::string> phrase;
        std::optional<R> range;
    };
    // Offsets are in bytes and matching is exact. "Quit Editor to gain " is 20 bytes. After "Lower
    // the brightness " (21 bytes), the dash takes 3 bytes in UTF-8 and the space 1, so "save 1 W"
    // starts at 25.
    const Row rows[] = {
        {"Quit Editor to gain 40 min", "40 min", R{20, 6}},
        {"40 min now, 40 min later", "40 min", R{0, 6}},   // twice: only the first
        {"Quit Editor to gain 40 MIN", "40 min", plain},   // letter case differs
        {"Quit Editor", "Browser", plain},
        {"Quit Editor", "", plain},
        {"Quit Editor", none, plain},
        {"Lower the brightness \u2014 save 1 W", "save 1 W", R{25, 8}}, // bytes, after a multi-byte dash
    };
    for (const auto& r : rows)
        EXPECT_EQ(DSRecCard::highlightRange(r.title, r.phrase), r.range) << r.title;
}

TEST(DSBadge, ColoursByTone) {
    using T = DSBadge::Tone;
    using C = DSBadge::Colors;
    // Attention, gain and live use one colour for both colour fields and set the flag; neutral and
    // selected pair a text colour with a fill and leave it clear.
    EXPECT_EQ(DSBadge::colors(T::neutral), (C{DSColor::textSecondary, DSColor::fillRaised, false}));
    EXPECT_EQ(DSBadge::colors(T::attention), (C{DSColor::attention, DSColor::attention, true}));
    EXPECT_EQ(DSBadge::colors(T::gain), (C{DSColor::gain, DSColor::gain, true}));
    EXPECT_EQ(DSBadge::colors(T::selected), (C{DSColor::textPrimary, DSColor::fillTrack, false}));
    EXPECT_EQ(DSBadge::colors(T::live), (C{DSColor::accent, DSColor::accent, true}));
}

TEST(DSWindowRow, ChevronColumnAndValueInset) {
    using C = DSWindowRow::Chevron;
    using D = DSAppRow::Disclosure;
    const std::optional<D> none;
    struct Row {
        bool action;
        std::optional<D> disclosure;
        bool reserves;
        C chevron;
        double inset;
    };
    // The inset is 12 points when no chevron column is kept and 29 when one is, whether or not
    // anything is drawn in it; a disclosure takes the place of an action's next arrow.
    const Row rows[] = {
        {false, none, false, C::none, 12},          // no column: the value 12 points from the edge
        {false, none, true, C::blank, 29},          // column kept, nothing drawn
        {true, none, false, C::next, 29},           // an action always has its column
        {true, none, true, C::next, 29},
        {false, D::collapsed, true, C::down, 29},   // a disclosure without an action still shows
        {false, D::expanded, true, C::up, 29},
        {true, D::expanded, false, C::up, 29},
        {false, D::collapsed, false, C::none, 12},  // no action, no reserved column: nowhere to show it
    };
    for (const auto& r : rows) {
        const auto c = DSWindowRow::chevron(r.action, r.disclosure, r.reserves);
        EXPECT_EQ(c, r.chevron) << r.action << " " << r.reserves;
        EXPECT_EQ(DSWindowRow::trailingInset(c), r.inset);
    }
    // A row highlights on hover exactly when given true.
    EXPECT_FALSE(DSWindowRow::highlightsOnHover(false));
    EXPECT_TRUE(DSWindowRow::highlightsOnHover(true));
}

TEST(DSWindowList, SeparatorsBetweenRowsOnly) {
    // One separator sits between each pair of rows, and there are none for zero or one row.
    for (const auto& [rows, separators] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {2, 1}, {30, 29}})
        EXPECT_EQ(DSWindowList::separatorCount(rows), separators) << rows;
    EXPECT_EQ(DSWindowList::defaultSeparatorInset, 40) << "separators start under the titles";
}

TEST(DSPowerGroup, OpensOnlyWhatItCanOpen) {
    using D = DSAppRow::Disclosure;
    struct Row {
        bool expanded, canExpand;
        bool attached, clicks;
        std::optional<D> disclosure;
    };
    // A group is attached and shows content only when held open and able to expand; it takes
    // clicks and shows a disclosure whenever it can expand.
    const Row rows[] = {
        {false, false, false, false, std::nullopt},
        {true, false, false, false, std::nullopt},   // held open but nothing to show: a plain row
        {false, true, false, true, D::collapsed},
        {true, true, true, true, D::expanded},
    };
    for (const auto& r : rows) {
        // Designated initializers: the fields left out keep their defaults.
        const DSPowerGroup g{.symbol = "bolt.fill", .title = "Screen", .keyTone = DSColor::accent, .value = "3.5",
                             .unit = "W", .isExpanded = r.expanded, .canExpand = r.canExpand};
        EXPECT_EQ(g.isAttached(), r.attached) << r.expanded << r.canExpand;
        EXPECT_EQ(g.showsContent(), r.attached);
        EXPECT_EQ(g.takesClicks(), r.clicks);
        const DSAppRow row = g.row();
        EXPECT_EQ(row.disclosure, r.disclosure);
        EXPECT_EQ(row.icon, DSAppIcon::symbol("bolt.fill"));
        EXPECT_EQ(row.iconTone, DSColor::accent);
        EXPECT_EQ(row.value, "3.5");
        // A row built from a group carries only icon, tone and value; action, note, subtitle,
        // secondary value and dimming all stay unset.
        EXPECT_FALSE(row.actionTitle || row.note || row.subtitle || row.secondaryValue || row.isDimmed);
    }
}
