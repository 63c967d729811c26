/*
 * Checks DSChartLegendView, a single 13-point row in which each entry is a sample swatch followed
 * by its title. The first test renders at 4× scale to sample swatch pixels by point coordinates
 * and checks that titles are not drawn in their series colour. The second checks that an empty
 * legend keeps the row height with zero width.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "core/design/DSText.h"
#include "desktop/design/DSChartLegendView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSTypography.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {
using vantorel::testing::ensureApp;
using K = DSChartLegend::SampleKind;
} // namespace

TEST(ChartLegendView, SamplesKeepTheirColoursAndSitOnTheTitleLine) {
    ensureApp();
    DSChartLegendView view({{{{K::area, DSColor::accent}, "plugged in"}, {{K::line, DSColor::destructive}, "on battery"}}});
    view.resize(view.sizeHint());
    ASSERT_EQ(view.height(), 13);
    const auto entries = view.entries();
    ASSERT_EQ(entries.size(), 2u);
    const double title = QFontMetricsF(DSTypography::font(DSText::footnote)).horizontalAdvance("plugged in");
    // Second swatch x: 10 for the first swatch, 5 to its title, the title's width, then 14 before
    // the next entry.
    EXPECT_NEAR(entries[1].swatchX, 10 + 5 + title + 14, 1e-9);

    // Rendering at 4× lets half-point positions such as 1.5 and 6.5 land on whole pixels.
    QImage image(view.size() * 4, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPalette palette = view.palette();
    // Converts point coordinates to pixels of the 4× image, truncating.
    const auto at = [&](double x, double y) { return image.pixelColor(static_cast<int>(x * 4), static_cast<int>(y * 4)); };
    EXPECT_EQ(at(5, 6.5), DSColorResolver::color(DSColor::accent, palette));
    // At y 1 the area square has not begun; at y 6.5 it is filled with the accent colour.
    EXPECT_EQ(at(5, 1).alpha(), 0) << "the 10-point square starts 1.5 points down";
    const double line = entries[1].swatchX + 5;
    EXPECT_EQ(at(line, 6.5), DSColorResolver::color(DSColor::destructive, palette));
    // The line sample is filled at y 6.5 and clear 2 points above and below.
    EXPECT_EQ(at(line, 4.5).alpha(), 0) << "the line sample is 1.5 points high";
    EXPECT_EQ(at(line, 8.5).alpha(), 0);
    // Titles take the tertiary colour, not their series'.
    bool titleInk = false;
    for (int x = static_cast<int>(entries[0].titleX * 4); x < static_cast<int>((entries[0].titleX + title) * 4); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            // Only RGB is compared; alpha is masked off so antialiased title pixels are still
            // checked.
            EXPECT_NE(c.rgb() & 0xffffff, DSColorResolver::color(DSColor::accent, palette).rgb() & 0xffffff);
            titleInk = true;
        }
    EXPECT_TRUE(titleInk);
}

TEST(ChartLegendView, EmptyLegendIsAnEmptyRow) {
    ensureApp();
    DSChartLegendView view({});
    EXPECT_EQ(view.sizeHint().width(), 0);
    EXPECT_EQ(view.sizeHint().height(), 13);
    EXPECT_TRUE(view.entries().empty());
}
