/*
 * Checks that typography follows the desktop's interface font. The fixture saves the application
 * font and restores it after each test, while setPoints changes only its point size. Expected
 * sizes are the design's reference sizes times k, the ratio of the current body pixels to
 * DSTypography::referenceBodyPixels, with points turned into pixels at the screen's logical DPI
 * divided by 72. The tests cover line boxes, the clamped scale, rows and tiles growing with their
 * text, a 296-point popover column cutting nothing, a live font change, and the choice of an
 * installed face for each weight.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSTile.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"
#include "desktop/design/DSWindowRowView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

// The desktop's interface font set in points, as a desktop sets it; the
// designed size again afterwards.
class TypeScale : public ::testing::Test {
protected:
    // The font is saved before any test changes it, so TearDown can put it back and later tests
    // start from the same size.
    void SetUp() override {
        ensureApp();
        saved_ = QApplication::font();
    }
    void TearDown() override { QApplication::setFont(saved_); }

    // Only the point size changes; the family and other properties of the application font are
    // kept, and setting it application-wide is what DSTypography reads.
    static void setPoints(double points) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    // Converts points to pixels at the primary screen's logical DPI, for example 9 pt at 96 DPI is
    // 12 px and 14 pt is about 18.67 px.
    static double pixelsOf(double points) { return points * QApplication::primaryScreen()->logicalDotsPerInchY() / 72; }
    // Reads a font back into pixels by the same conversion, so it is compared with pixelsOf in the
    // same unit.
    static double pixelSize(const QFont& font) {
        return font.pointSizeF() * QApplication::primaryScreen()->logicalDotsPerInchY() / 72;
    }

private:
    QFont saved_;
};

} // namespace

// At each desktop size, body text must match the desktop exactly. The footnote and window-row
// sizes and the title2 letter spacing are their reference values (10 px, 12.5 px and -0.43) scaled
// by k.
TEST_F(TypeScale, BodyTextTakesTheDesktopsSizeAndEveryStyleKeepsItsProportion) {
    for (const double points : {9.0, 11.0, 14.0}) {
        SCOPED_TRACE(points);
        setPoints(points);
        const double body = pixelsOf(points);
        const double k = body / DSTypography::referenceBodyPixels;
        EXPECT_NEAR(pixelSize(DSTypography::font(DSText::body)), body, 0.01);
        EXPECT_NEAR(pixelSize(DSTypography::font(DSText::footnote)), 10 * k, 0.01);
        EXPECT_NEAR(pixelSize(DSTypography::font(DSText::windowRow)), 12.5 * k, 0.01);
        EXPECT_NEAR(DSTypography::font(DSText::title2).letterSpacing(), -0.43 * k, 0.01);
        // Line boxes on whole pixels, never smaller than the font's own line.
        for (const auto& style : {DSText::body, DSText::footnote, DSText::metricLarge}) {
            const double box = DSTypography::lineBox(style);
            // The line box is the scaled design line height rounded to whole pixels, raised to the
            // font's natural line height when that is taller.
            EXPECT_EQ(box, std::max(std::round(style.lineHeight * k), DSTypography::naturalLineHeight(style)));
        }
    }
    // 9 pt and 14 pt draw body text at different sizes.
    setPoints(9);
    const double small = DSTypography::lineBox(DSText::body);
    setPoints(14);
    // Going from 9 pt to 14 pt must grow the body line box by at least 6 pixels.
    EXPECT_GE(DSTypography::lineBox(DSText::body) - small, 6);
}

// A desktop size far from the design is clamped: 4 pt gives a scale of 0.75 and 40 pt gives 2.
TEST_F(TypeScale, AnOddDesktopSizeIsHeldWithinThreeQuartersAndTwiceTheDesign) {
    setPoints(4);
    EXPECT_DOUBLE_EQ(DSTypography::scale(), 0.75);
    setPoints(40);
    EXPECT_DOUBLE_EQ(DSTypography::scale(), 2);
}

TEST_F(TypeScale, RowsAndTilesGrowWithTheirText) {
    const DSWindowRow row{.icon = DSAppIcon::symbol("bolt"),
                          .title = "Editor",
                          .value = "3.1",
                          .unit = "W",
                          .valueCaption = "cost 12 min",
                          .subtitle = "since 9:00"};
    // The previous sizes' results are kept, so each larger point size can be checked for growth.
    int lastRow = 0;
    int lastTile = 0;
    for (const double points : {9.0, 11.0, 14.0, 20.0}) {
        SCOPED_TRACE(points);
        setPoints(points);
        DSWindowRowView view(row);
        // The window row stacks a title line and a footnote line, so its text needs both line
        // boxes added and rounded up.
        const int text = static_cast<int>(
            std::ceil(DSTypography::lineBox(DSText::windowRow) + DSTypography::lineBox(DSText::footnote)));
        // Never below the designed 49, and never cutting its two lines.
        const int shortest = std::max(view.minimumHeight(), view.minimumSizeHint().height());
        EXPECT_EQ(shortest, std::max(49, text));
        EXPECT_GE(shortest, lastRow);
        lastRow = shortest;

        DSTile tile({.caption = "Charge spent", .value = "33", .unit = "%", .detail = "92% to 59%"});
        // contentHeight is static and depends only on the current font, so it must strictly grow
        // with each point size; the tile's hint must hold it plus padding on both sides.
        EXPECT_GT(DSTile::contentHeight(), lastTile);
        lastTile = DSTile::contentHeight();
        EXPECT_GE(tile.sizeHint().height(), DSTile::contentHeight() + 2 * DSTile::padding);
    }
    // Checked after the loop, so lastRow holds the 20 pt row.
    EXPECT_GT(lastRow, 49) << "at 20 pt the two lines need more than the designed height";
}

TEST_F(TypeScale, AtALargeSizeThePopoversWidthCutsNothing) {
    setPoints(14);
    // The popover's column is 296 points wide.
    DSDrawNowBlockView block(DSDrawNowBlock{.machineWatts = 9, .poolWatts = 5, .horizonMinutes = 30}, nullptr, [] {});
    // processEvents lets pending layout run before the children's geometry is read.
    block.resize(296, block.heightForWidth(296));
    block.show();
    QApplication::processEvents();
    // Mapping the point at each child's width into block coordinates gives its right edge, which
    // must not pass 296.
    for (const QWidget* w : block.findChildren<QWidget*>())
        EXPECT_LE(w->mapTo(&block, QPoint(w->width(), 0)).x(), 296) << w->metaObject()->className();
    // The legend wraps onto a second line instead of running off the edge.
    const auto* legend = block.findChild<DSBarLegendView*>();
    EXPECT_GE(legend->height(), 2 * static_cast<int>(DSTypography::lineBox(DSText::subheadline)));
    // The head's figure stays whole; the long title gives way.
    const auto* head = block.findChild<DSListHeadView*>();
    // The title gets less than its hinted width while the accessory keeps all of its width.
    EXPECT_LT(head->title()->width(), head->title()->sizeHint().width());
    EXPECT_EQ(head->accessory()->width(), head->accessory()->sizeHint().width());

    // A short title keeps its width; an accessory that can give way does.
    DSListHeadView adapter("Adapter", QString("The bar is the adapter's capacity."), {},
                           new DSListHeadCaptionView({.text = "USB-C Power Adapter (Model 2024)"}));
    // Here the short title keeps its full hinted width, and the caption accessory must end within
    // the 296 column.
    adapter.resize(296, adapter.sizeHint().height());
    adapter.show();
    QApplication::processEvents();
    EXPECT_EQ(adapter.title()->width(), adapter.title()->sizeHint().width());
    EXPECT_LE(adapter.accessory()->geometry().right(), 296);
}

// The label is shown, and processEvents delivers the font change, so its size hint must grow in
// both directions without rebuilding it.
TEST_F(TypeScale, ALabelFollowsAChangeOfTheDesktopFontWhileShown) {
    setPoints(9);
    DSLabel label("Screen and system", DSText::callout, DSColor::textSecondary);
    label.show();
    const QSize before = label.sizeHint();
    setPoints(14);
    QApplication::processEvents();
    EXPECT_GT(label.sizeHint().width(), before.width());
    EXPECT_GT(label.sizeHint().height(), before.height());
}

// The family is the one actually resolved, not the one asked for. Only upright faces are
// collected, and each of the three weights must map onto one of them.
TEST_F(TypeScale, EveryWeightIsDrawnWithAFaceTheInstalledFamilyHas) {
    const QString family = QFontInfo(DSTypography::font(DSText::body)).family();
    std::vector<int> faces;
    for (const QString& style : QFontDatabase::styles(family))
        if (!QFontDatabase::italic(family, style)) faces.push_back(QFontDatabase::weight(family, style));
    ASSERT_FALSE(faces.empty()) << family.toStdString();
    for (const auto weight : {DSFontWeight::regular, DSFontWeight::medium, DSFontWeight::semibold}) {
        const int drawn = DSTypography::font(DSText::callout.withWeight(weight)).weight();
        EXPECT_NE(std::find(faces.begin(), faces.end(), drawn), faces.end()) << drawn;
    }
    EXPECT_GT(DSTypography::font(DSText::caption).weight(), DSTypography::font(DSText::footnote).weight())
        << "medium stays heavier than regular";
}

// faceWeight is a pure function of the wanted weight and the family's face weights, so these cases
// need no installed fonts. Medium and semibold go to the nearest heavier face, and to the heaviest
// face when none is heavier. Light goes to the nearest lighter face, or the lightest face when
// none is lighter. An empty list returns the weight as asked.
TEST(TypeWeights, AWeightAFamilyLacksIsDrawnWithAFaceItHas) {
    struct Case {
        int wanted;
        std::vector<int> available;
        int drawn;
    };
    const Case cases[] = {
        // A family with book, bold and an extra-light face, such as DejaVu Sans.
        {400, {200, 400, 700}, 400},
        {500, {200, 400, 700}, 700}, // medium keeps its emphasis
        {600, {200, 400, 700}, 700},
        {300, {200, 400, 700}, 200},
        {100, {400, 700}, 400},
        // A family with the face itself.
        {500, {300, 400, 500, 600, 700}, 500},
        {600, {300, 400, 500, 600, 700}, 600},
        // Nothing heavier: the heaviest there is.
        {800, {400, 700}, 700},
        {500, {300, 400}, 400},
        // Nothing known of the family: as asked.
        {500, {}, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(DSTypography::faceWeight(c.wanted, c.available), c.drawn);
    }
}
