/*
 * Checks the chart views and the hint layer. It covers the battery glyph's fill, bolt cutout and
 * pixel alignment; legend and range phrases built as styled runs; when the draw-now block hides;
 * and bar chart clicks that select and unselect. It also checks band and line chart geometry and
 * redrawing, and DSHintLayerView's placement, stacking, motion and shadow for DSInfoDot hints.
 * Events are sent straight to the widgets and animations are jumped to their end. Pixel checks
 * render into images whose background and scale are chosen per test, so changed pixels can be
 * counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>
#include <optional>
#include <vector>

#include "core/design/DSText.h"
#include "desktop/design/DSBandChartView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSBatteryGlyphView.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInfoBubble.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSLineChartView.h"
#include "desktop/design/DSPowerBarView.h"
#include "desktop/design/DSRangeBarView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

class ChartViews : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

// Whole seconds as instants: at(3) is Instant::fromMillis(3000).
Instant at(int i) { return Instant::fromMillis(i * 1000); }

void clickAt(QWidget& w, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &release);
}

} // namespace

TEST_F(ChartViews, BatteryGlyphFillsAtFullLevelAndKnocksTheBoltOut) {
    // Size 260: one grid unit is 10 pixels, so the clear band is 10 pixels
    // either side of the bolt's edge.
    const DSBatteryGlyphView::Colors colors{Qt::black, Qt::red, QColor(Qt::blue)};
    // Level 1 or 0, whether the bolt is cut out, and a size of 260, which renders a 260 by 130
    // image.
    const QImage withBolt = DSBatteryGlyphView::render({1, true, 260}, colors);
    const QImage plain = DSBatteryGlyphView::render({1, false, 260}, colors);
    const QImage empty = DSBatteryGlyphView::render({0, false, 260}, colors);
    ASSERT_EQ(withBolt.size(), QSize(260, 130));

    // The bolt's upper left edge, from its top down to the step's left end,
    // and its outward normal.
    const auto corners = DSBatteryGlyph{1, true, 260}.pixels(1).bolt;
    const QPointF a(corners[0].x, corners[0].y), b(corners[6].x, corners[6].y);
    const QPointF mid = (a + b) / 2;
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    // Rotating the unit direction (dx, dy) by 90° gives the normal (−dy, dx).
    const QPointF out(-d.y() / len, d.x() / len);
    const auto pixel = [](const QImage& img, QPointF p) { return img.pixelColor(p.toPoint()); };

    // 5 pixels out lies inside the 10-pixel clear band; 16 lies past it, in the fill.
    const QPointF inBand = mid + 5 * out;
    const QPointF pastBand = mid + 16 * out;
    EXPECT_EQ(pixel(withBolt, inBand).alpha(), 0) << "the band around the bolt is clear";
    EXPECT_EQ(pixel(withBolt, pastBand), QColor(Qt::red));
    EXPECT_EQ(pixel(plain, inBand), QColor(Qt::red)) << "without the bolt the fill is whole";
    // The inside of the bolt, near the glyph's centre, takes the bolt colour.
    EXPECT_EQ(pixel(withBolt, QPointF(130, 64)), QColor(Qt::blue));

    // At level 1 the fill reaches 2 units from the right edge; at 0 there is none.
    EXPECT_EQ(plain.pixelColor(236, 65), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(244, 65).alpha(), 0);
    EXPECT_EQ(empty.pixelColor(40, 65).alpha(), 0);
    EXPECT_EQ(empty.pixelColor(2, 65), QColor(Qt::black)) << "the outline is drawn at every level";
    // No bolt colour: the bolt takes the outline's.
    const QImage outlineBolt = DSBatteryGlyphView::render({1, true, 260}, {Qt::black, Qt::red});
    EXPECT_EQ(outlineBolt.pixelColor(130, 64), QColor(Qt::black));
}

TEST_F(ChartViews, TheTrayGlyphHasNoHalfPixelEdgeAtAnyRatio) {
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        // Level 0.62 at size 25, rendered at each device ratio.
        const QImage image = DSBatteryGlyphView::render({0.62, false, 25}, {Qt::black, Qt::black}, ratio);
        // Down the middle column and along the middle row every pixel is
        // drawn whole or left clear, never half: the outline, the gap and the
        // fill's end all lie on pixel edges.
        const auto whole = [](int alpha) { return alpha < 32 || alpha > 223; };
        for (int y = 0; y < image.height(); ++y)
            EXPECT_TRUE(whole(image.pixelColor(image.width() / 2, y).alpha())) << "row " << y;
        for (int x = 0; x < image.width(); ++x)
            EXPECT_TRUE(whole(image.pixelColor(x, image.height() / 2).alpha())) << "column " << x;
        EXPECT_GT(image.pixelColor(image.width() / 2, image.height() - 1).alpha(), 223) << "the bottom edge";
    }
}

TEST_F(ChartViews, BarLegendPhrasesSetTheValueApart) {
    using Item = DSBarLegend::Item;
    // Joins the runs' text so the whole phrase can be compared as one string.
    const auto text = [](const DSBarLegend& legend) {
        QString all;
        for (const auto& run : DSBarLegendView::runs(legend)) all += run.text;
        return all;
    };
    const QString dot = QString::fromUtf8("\u25CF");
    const QString thin = QString(QChar(0x2009));
    // Items are separated by three spaces after each title.
    EXPECT_EQ(text({{Item::column(DSChart::Series::apps, "Apps"), Item::column(DSChart::Series::baseline, "Screen and system")}}),
              dot + " Apps   " + dot + " Screen and system");
    // The value and its unit, joined by a thin space (U+2009), take the first %@; in the expected
    // phrase, nothing from the second %@ onwards appears.
    EXPECT_EQ(text({{Item::toned(std::nullopt, "%@ of %@ left", "3.5", "W")}}), dot + " 3.5" + thin + "W of ");
    // A template without %@ gets the value appended straight after it, with no space.
    EXPECT_EQ(text({{Item::toned(std::nullopt, "total", "3.5")}}), dot + " total3.5");
    EXPECT_EQ(text({{Item::toned(std::nullopt, "Apps %@")}}), dot + " Apps %@") << "no value: the template verbatim";
    EXPECT_TRUE(text({}).isEmpty());

    const auto runs = DSBarLegendView::runs({{Item::toned(DSProgressCapsule::Tone::gain, "avg %@", "42", "%"),
                                              Item::toned(std::nullopt, "avg %@", "3.5", "W")}});
    // Two items give 11 runs. Run 0 is the toned dot, 2 the text before the value in tertiary, 3
    // the value in secondary, 4 the unit at footnote size, and 6 the second item's dot in
    // tertiary.
    ASSERT_EQ(runs.size(), 11u);
    EXPECT_EQ(runs[0].tone, DSColor::gain);
    EXPECT_EQ(runs[2].text, "avg ");
    EXPECT_EQ(runs[2].tone, DSColor::textTertiary);
    EXPECT_EQ(runs[3].tone, DSColor::textSecondary);
    EXPECT_EQ(runs[4].style.size, DSText::footnote.size) << "a symbol unit is drawn smaller";
    EXPECT_EQ(runs[6].tone, DSColor::textTertiary) << "no tone: a tertiary dot";
    EXPECT_EQ(runs.back().style.size, DSText::subheadline.size);
}

TEST_F(ChartViews, DrawNowBlockTakesNoSpaceWithoutADraw) {
    QWidget host;
    DSDrawNowBlockView block({0, 0, 5}, &host);
    // Hidden when given zeros and again when the first value is NaN; with 10.2, 3.3, 5 it shows
    // and its bar's total reads 10.0.
    EXPECT_TRUE(block.isHidden());
    block.setBlock({10.2, 3.3, 5});
    EXPECT_FALSE(block.isHidden());
    EXPECT_EQ(block.powerBar()->bar().total, "10.0");
    block.setBlock({std::numeric_limits<double>::quiet_NaN(), 3.3, 5});
    EXPECT_TRUE(block.isHidden());
}

TEST_F(ChartViews, BarChartClicksSelectAndUnselect) {
    std::vector<std::optional<Instant>> picked;
    DSBarChart chart;
    // Three bars, each an instant and two fractions; bar 2 starts selected.
    chart.bars = {{at(1), 0.5, 0.2}, {at(2), 0.9, 0}, {at(3), 0.1, 0.1}};
    chart.selection = at(2);
    DSBarChartView view(chart, {}, [&](std::optional<Instant> id) { picked.push_back(id); });
    view.resize(300, view.sizeHint().height());
    const auto spans = chart.columnSpans(300);
    clickAt(view, QPointF(spans[0].x + 2, 10)); // empty space above a short column counts
    clickAt(view, QPointF(spans[1].x + 2, 80));
    clickAt(view, QPointF(spans[2].x + spans[2].width + 2, 80)); // past the last column
    clickAt(view, QPointF(spans[0].x + 2, chart.height + 5));     // under the plot
    // Column 1 reports at(1); column 2 is still the chart's selection, since the callback changes
    // nothing, so it reports nullopt to unselect. Clicks past the last column or under the plot
    // report nothing.
    EXPECT_EQ(picked, (std::vector<std::optional<Instant>>{at(1), std::nullopt}));

    DSBarChartView still(chart);
    still.resize(300, still.sizeHint().height());
    clickAt(still, QPointF(spans[0].x + 2, 10)); // no callback: nothing to call, nothing breaks
}

TEST_F(ChartViews, BandChartColumnsShareTheWidth) {
    DSBandChart chart;
    chart.values = {4, 2};
    DSBandChartView view(chart);
    // At width 208 with an 8-point gap each column is (208 − 8) / 2 = 100 wide. Heights scale to
    // the largest value, 4 at 56 and 2 at 28, and both columns stand on the bottom at 56.
    view.resize(208, view.sizeHint().height());
    const auto columns = view.columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_DOUBLE_EQ(columns[0].height(), 56);
    EXPECT_DOUBLE_EQ(columns[1].height(), 28);
    EXPECT_DOUBLE_EQ(columns[0].width(), 100);
    EXPECT_DOUBLE_EQ(columns[1].x(), 108);
    EXPECT_DOUBLE_EQ(columns[1].bottom(), 56);
}

TEST_F(ChartViews, RangeLegendPhraseAndMarkers) {
    const QString thin = QString(QChar(0x2009));
    // Each entry is a colour, a template, a value and an optional unit; the U+258E marker comes
    // before each entry and four spaces separate entries.
    const auto runs = DSRangeBarView::legendRuns({{DSColor::gain, "average %@", "31.4", "°C"},
                                                  {DSColor::accent, "now", "30"}});
    QString all;
    for (const auto& r : runs) all += r.text;
    EXPECT_EQ(all, QString::fromUtf8("\u258E average 31.4") + thin + QString::fromUtf8("°C    \u258E now30"));
    EXPECT_EQ(runs[0].tone, DSColor::gain);
    EXPECT_EQ(runs[3].tone, DSColor::textSecondary);

    // With bounds 20 to 40 over a width of 200, 25 maps to 50; values outside the bounds clamp, 50
    // to 200 and 10 to 0.
    DSRangeBarView view({.lowerBound = 20, .upperBound = 40, .primary = 50, .secondary = 10});
    EXPECT_DOUBLE_EQ(view.markerX(50, 200), 200);
    EXPECT_DOUBLE_EQ(view.markerX(10, 200), 0);
    EXPECT_DOUBLE_EQ(view.markerX(25, 200), 50);
}

namespace {
void hoverOver(QWidget& w, bool on) {
    if (on) {
        QEnterEvent enter(QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), w.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}
} // namespace

TEST_F(ChartViews, HintBubbleIsPlacedAgainstTheWindow) {
    struct Row {
        int windowWidth, dotRight;
        QRect bubble;
    };
    // A dot whose trailing edge is 10 points from the window's.
    const Row rows[] = {{720, 710, {436, 36, 272, 0}}, {280, 270, {12, 36, 256, 0}}};
    for (const auto& r : rows) {
        QWidget window;
        window.resize(r.windowWidth, 400);
        auto* dot = new DSInfoDot("Everything the computer used over the last minutes.", {}, false, &window);
        dot->setGeometry(r.dotRight - 14, 16, 14, 14);
        auto* layer = DSHintLayerView::install(&window);
        // The layer lets mouse events through to the widgets under it.
        EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_FALSE(layer->bubble()->isVisibleTo(&window));

        // Hovering the dot publishes its hint, which the installed layer shows.
        hoverOver(*dot, true);
        const QRect g = layer->bubble()->geometry();
        EXPECT_TRUE(layer->bubble()->isVisibleTo(&window));
        EXPECT_EQ(g.x(), r.bubble.x()) << r.windowWidth;
        EXPECT_EQ(g.width(), r.bubble.width()) << r.windowWidth;
        EXPECT_EQ(g.y(), r.bubble.y()) << "6 points under the dot";
        EXPECT_EQ(layer->bubble()->text(), dot->text());

        hoverOver(*dot, false);
        EXPECT_FALSE(layer->bubble()->isVisibleTo(&window));
    }
}

TEST_F(ChartViews, LaterDotWinsAndADotLowDownShowsItsBubbleAbove) {
    QWidget window;
    window.resize(400, 400);
    // The pinned dot's hint is published explicitly; a later hovered dot replaces it, and leaving
    // that dot restores the pinned hint.
    auto* pinned = new DSInfoDot("pinned", {}, true, &window);
    pinned->setGeometry(20, 20, 14, 14);
    auto* later = new DSInfoDot("later", {}, false, &window);
    later->setGeometry(200, 300, 14, 14);
    auto* layer = DSHintLayerView::install(&window);
    layer->publish(pinned);
    EXPECT_EQ(layer->bubble()->text(), "pinned");
    hoverOver(*later, true);
    EXPECT_EQ(layer->bubble()->text(), "later");
    // The later dot sits at y 300 in a 400-high window and its bubble goes above it, ending at 300
    // − 6.
    EXPECT_EQ(layer->bubble()->geometry().bottom() + 1, 300 - 6) << "above the dot, 6 points clear";
    hoverOver(*later, false);
    EXPECT_EQ(layer->bubble()->text(), "pinned");
}

TEST_F(ChartViews, InfoDotWithoutALayerStillTaps) {
    int taps = 0;
    QWidget window;
    // No layer is installed: hover state and taps must still work, and the hint text becomes the
    // accessible name.
    auto* dot = new DSInfoDot("why", [&] { ++taps; }, false, &window);
    dot->resize(dot->sizeHint());
    hoverOver(*dot, true);
    EXPECT_TRUE(dot->isHovered());
    clickAt(*dot, QPointF(3, 3));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(dot->accessibleName(), "why");
}

namespace {
QImage renderOf(QWidget& w, int ratio = 1) {
    QImage image(w.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // White rather than transparent, so pixels the widget leaves alone compare equal across
    // images.
    image.fill(Qt::white);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels of `a` and `b` that differ inside a box.
int differing(const QImage& a, const QImage& b, const QRect& box) {
    int n = 0;
    // Both box bounds are inclusive, as QRect's bottom() and right() are.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

DSLineChart dayFrame() {
    // A 100-second range with values up to 100 and three grid lines; the bottom line has an empty
    // title, so only two title boxes result.
    DSLineChart chart;
    chart.rangeStart = at(0);
    chart.rangeEnd = at(100);
    chart.valueHigh = 100;
    chart.grid = {{100, "100%"}, {50, "50%"}, {0, ""}};
    return chart;
}
} // namespace

TEST_F(ChartViews, LineChartTitlesStayInsideAndCurvesPassBehindThem) {
    DSLineChart chart = dayFrame();
    DSLineChartView frame(chart);
    // A flat curve just above 50 %, right through the "50%" title.
    chart.segments = {{DSLineChart::SegmentKind::line, {{at(0), 53}, {at(100), 53}}}};
    DSLineChartView curve(chart);
    for (auto* v : {&frame, &curve}) v->resize(300, v->sizeHint().height());
    // 96 for the plot plus 12 above it for the top title.
    ASSERT_EQ(curve.height(), 96 + 12) << "room above the plot for the top title";

    const auto boxes = curve.gridTitleBoxes(300);
    ASSERT_EQ(boxes.size(), 2);
    for (const auto& box : boxes) EXPECT_TRUE(QRectF(curve.rect()).contains(box)) << box.y();

    const QImage without = renderOf(frame), with = renderOf(curve);
    // 53 sits 47% of the way down the 96-point plot, below the 12 of room: round(12 + 45.12) = 57.
    const int curveY = static_cast<int>(std::round(12 + 96 * 0.47));
    // Comparing against the render without the curve leaves only curve pixels as differences.
    EXPECT_EQ(differing(without, with, boxes[1].toAlignedRect()), 0) << "nothing of the curve inside the title";
    EXPECT_GT(differing(without, with, QRect(0, curveY - 1, 100, 3)), 50) << "the curve is drawn elsewhere";
}

TEST_F(ChartViews, LineChartRedrawsItsKeptPictureWhenDataSizeOrPaletteChange) {
    using K = DSLineChart::SegmentKind;
    DSLineChart low = dayFrame();
    low.grid.clear();
    low.segments = {{K::line, {{at(0), 10}, {at(100), 10}}}};
    DSLineChart high = low;
    high.segments = {{K::line, {{at(0), 90}, {at(100), 90}}}};
    DSLineChartView view(low);
    view.resize(200, view.sizeHint().height());
    // Whether the pixel at x on the row for a fraction of valueHigh is inked. With the grid empty
    // the plot starts at the top, so y is round(96 × (1 − fraction)): 0.1 gives 86.
    const auto inked = [](const QImage& img, int x, double fraction) {
        return img.pixelColor(x, static_cast<int>(std::round(96 * (1 - fraction)))) != QColor(Qt::white);
    };

    QImage before = renderOf(view);
    EXPECT_TRUE(inked(before, 100, 0.1));
    view.setChart(high);
    QImage after = renderOf(view);
    EXPECT_FALSE(inked(after, 100, 0.1)) << "a new chart is not drawn from the old picture";
    EXPECT_TRUE(inked(after, 100, 0.9));

    view.resize(400, view.height());
    EXPECT_TRUE(inked(renderOf(view), 390, 0.9)) << "the curve follows a wider chart";
    // At ratio 2 the image is 800 wide; pixel 780 at y 2 × 96 × 0.1 ≈ 19 must carry the curve
    // drawn at 90.
    const QImage sharp = renderOf(view, 2);
    EXPECT_EQ(sharp.size(), QSize(800, 2 * view.height()));
    EXPECT_NE(sharp.pixelColor(780, static_cast<int>(2 * 96 * 0.1)), QColor(Qt::white)) << "drawn at the device's scale";

    // The ink at y 9 in the light palette is kept, then compared after Window turns black.
    const QColor lightInk = renderOf(view).pixelColor(200, static_cast<int>(96 * 0.1));
    QPalette dark = view.palette();
    dark.setColor(QPalette::Window, Qt::black);
    view.setPalette(dark);
    EXPECT_NE(renderOf(view).pixelColor(200, static_cast<int>(96 * 0.1)), lightInk) << "the other appearance repaints";
}

TEST_F(ChartViews, BarChartValueLabelsStayReadableOverColumns) {
    // Height 64 with a ceiling: the average label hangs below the rule, over
    // the trailing columns; the ceiling sits in the top corner over them too.
    DSBarChart chart;
    chart.height = 64;
    chart.showsLegend = false;
    chart.average = 0.6;
    chart.averageValue = DSChartValue{"7.5", "W"};
    chart.ceilingValue = DSChartValue{"15", "W"};
    DSBarChartView bare(chart);
    // Six bars at 0.95 fill the plot under both labels, but only in the second view.
    for (int i = 0; i < 6; ++i) chart.bars.push_back({at(i), 0.95, 0});
    DSBarChartView tall(chart);
    for (auto* v : {&bare, &tall}) v->resize(300, v->sizeHint().height());
    const QImage a = renderOf(bare), b = renderOf(tall);
    // The pills' trailing padding, clear of their text.
    const int ruleY = static_cast<int>(64 * 0.4);
    // At x 298 the label backgrounds must look the same whether or not columns lie beneath them.
    for (const QPoint p : {QPoint(298, ruleY + 6), QPoint(298, 6)})
        EXPECT_EQ(a.pixelColor(p), b.pixelColor(p)) << "no column shows through the label at y " << p.y();
    EXPECT_NE(a.pixelColor(170, 50), b.pixelColor(170, 50)) << "the columns themselves are drawn";
}

namespace {
void showExposed(QWidget& window) {
    window.show();
    // Waits up to 100 event-loop passes for the native window to be exposed before the layer's
    // motion is checked.
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
}

void finishMotion(QVariantAnimation* motion) {
    if (motion->state() == QAbstractAnimation::Running) motion->setCurrentTime(motion->duration());
}
} // namespace

TEST_F(ChartViews, HintBubbleFadesAndMovesWithTheMicroMotion) {
    QWidget window;
    window.resize(720, 400);
    auto* first = new DSInfoDot("first", {}, false, &window);
    first->setGeometry(20, 20, 14, 14);
    auto* second = new DSInfoDot("second", {}, false, &window);
    second->setGeometry(400, 100, 14, 14);
    auto* layer = DSHintLayerView::install(&window);
    showExposed(window);
    auto* motion = layer->motion();
    EXPECT_EQ(motion->duration(), 120);

    hoverOver(*first, true);
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running) << "appearing is animated";
    // Opacity starts at 0 and reaches 1 only once the motion is finished.
    EXPECT_EQ(layer->bubbleOpacity(), 0);
    finishMotion(motion);
    EXPECT_EQ(layer->bubbleOpacity(), 1);
    const QRect atFirst = layer->bubble()->geometry();

    // Straight onto another dot: one motion carries the bubble over.
    hoverOver(*first, false);
    hoverOver(*second, true);
    EXPECT_EQ(layer->bubble()->text(), "second");
    EXPECT_TRUE(layer->bubble()->isVisible());
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
    finishMotion(motion);
    const QRect atSecond = layer->bubble()->geometry();
    EXPECT_NE(atSecond.topLeft(), atFirst.topLeft());
    EXPECT_EQ(layer->bubbleOpacity(), 1) << "a move does not fade";

    // The same hint at a new place follows it without a motion of its own.
    second->move(350, 100);
    // Publishing the same dot again after it moved 50 to the left shifts the bubble by 50 at once,
    // with no motion.
    layer->publish(second);
    EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(layer->bubble()->geometry().x(), atSecond.x() - 50);

    hoverOver(*second, false);
    EXPECT_FALSE(layer->bubble()->isVisible()) << "no hint: the bubble is gone at once";
    EXPECT_TRUE(layer->isFadingOut()) << "its picture fades";
    finishMotion(motion);
    EXPECT_FALSE(layer->isFadingOut());
}

TEST_F(ChartViews, HintBubbleCastsItsShadowBelow) {
    QWidget window;
    window.resize(300, 300);
    QPalette light = window.palette();
    light.setColor(QPalette::Window, Qt::white);
    window.setPalette(light);
    window.setAutoFillBackground(true);
    auto* dot = new DSInfoDot("A hint with a shadow under it.", {}, true, &window);
    dot->setGeometry(140, 20, 14, 14);
    auto* layer = DSHintLayerView::install(&window);
    window.show();
    layer->publish(dot);
    finishMotion(layer->motion());
    const QRect bubble = layer->bubble()->geometry();
    const QImage image = window.grab().toImage();
    // Grey level of a pixel in the grabbed window over the white background.
    const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // 4 points down, so darker under the bottom edge than over the top one.
    EXPECT_LT(grey(bubble.center().x(), bubble.bottom() + 4), 245);
    EXPECT_LT(grey(bubble.center().x(), bubble.bottom() + 4), grey(bubble.center().x(), bubble.top() - 4));
    // 40 points below the bubble the background is pure white, 255, again.
    EXPECT_EQ(grey(bubble.center().x(), bubble.bottom() + 40), 255) << "and nowhere far from it";
}

TEST_F(ChartViews, InfoDotTurnsItsColourWithTheMicroMotion) {
    QWidget window;
    auto* dot = new DSInfoDot("why", {}, false, &window);
    const QColor rest = dot->glyphColor();
    hoverOver(*dot, true);
    EXPECT_EQ(dot->hoverMotion()->state(), QAbstractAnimation::Running);
    // The colour only changes as the motion advances, so at its start it still equals the rest
    // colour.
    EXPECT_EQ(dot->glyphColor(), rest);
    finishMotion(dot->hoverMotion());
    const QColor hovered = dot->glyphColor();
    EXPECT_GT(hovered.alphaF(), rest.alphaF()) << "secondary ink is stronger than tertiary";
    hoverOver(*dot, false);
    finishMotion(dot->hoverMotion());
    EXPECT_EQ(dot->glyphColor(), rest);
}
