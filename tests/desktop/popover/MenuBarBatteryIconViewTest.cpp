/*
 * Tests the menu bar battery icon in two ways: the static render of a MenuBarIconDrawing into a
 * QImage at a device pixel ratio, and a MenuBarBatteryIconView that redraws from a
 * MenuBarBatteryIconViewModel fed with LiveBattery samples. opaqueIn and hasColour probe the
 * rendered pixels, so size, ink colour and fill are checked without comparing whole images. The
 * view tests count renders and imageChanged signals to show that a drawing is made only when its
 * inputs change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "core/design/DSColor.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/viewmodel/MenuBarBatteryIconViewModel.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/MenuBarBatteryIconView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// Registered as a global environment so the application exists before any test in this binary
// draws; gtest owns the object.
struct App : ::testing::Environment {
    void SetUp() override {
        vantorel::testing::ensureApp();
    }
};
const auto* iconTestApp = ::testing::AddGlobalTestEnvironment(new App);

// Only charge and power source are set; everything else keeps the LiveBattery defaults.
LiveBattery sample(double charge, PowerSource source) {
    LiveBattery live;
    live.snapshot.chargePercent = charge;
    live.powerSource = source;
    return live;
}

// Opaque pixels in a column of the picture, in device pixels.
int opaqueIn(const QImage& image, int x) {
    int n = 0;
    // Alpha above 128 counts as opaque, so faint antialiased edges are left out. x and y are in
    // device pixels.
    for (int y = 0; y < image.height(); ++y) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

bool hasColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only fully opaque pixels within 8 of each channel match, so blended edge pixels
            // cannot fake a colour.
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                std::abs(c.blue() - colour.blue()) < 8)
                return true;
        }
    return false;
}

class IconView : public ::testing::Test {
protected:
    // Declared before model, which is built from service and main, so both exist first.
    LiveBatteryService service;
    ManualExecutor main;
    MenuBarBatteryIconViewModel model{service, main};
    DSAppearance appearance;
};

} // namespace

TEST(MenuBarBatteryIconRender, IsFiftyByTwentyFivePixelsAtScaleTwo) {
    const struct {
        double ratio;
        int width, height;
    } cases[] = {{2, 50, 25}, {1, 25, 13}, {1.5, 38, 19}};
    for (const auto& c : cases) {
        const auto drawing = MenuBarIconDrawing::make({50, true}, true, false, false, c.ratio);
        const QImage image = MenuBarBatteryIconView::render(drawing);
        EXPECT_EQ(image.width(), c.width) << c.ratio;
        EXPECT_EQ(image.height(), c.height) << c.ratio;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), c.ratio);
    }
}

TEST(MenuBarBatteryIconRender, DrawsInThePanelTextColourAndPowerSaveYellow) {
    // The two drawings differ only in the fifth argument, which switches the ink from black to
    // white.
    const QImage light = MenuBarBatteryIconView::render(MenuBarIconDrawing::make({100, true}, true, false, false, 2));
    const QImage dark = MenuBarBatteryIconView::render(MenuBarIconDrawing::make({100, true}, true, false, true, 2));
    EXPECT_TRUE(hasColour(light, Qt::black));
    EXPECT_FALSE(hasColour(light, Qt::white));
    EXPECT_TRUE(hasColour(dark, Qt::white));
    EXPECT_FALSE(hasColour(dark, Qt::black));

    // Setting the fourth argument as well adds the power-save colour, while the outline stays
    // white.
    const QImage saver = MenuBarBatteryIconView::render(MenuBarIconDrawing::make({100, true}, true, true, true, 2));
    EXPECT_TRUE(hasColour(saver, DSColorResolver::color(DSColor::powerSave, true, QColor())));
    EXPECT_TRUE(hasColour(saver, Qt::white)); // the outline keeps the label colour

    // An empty battery is an outline only: its middle column is the two strokes.
    const QImage empty = MenuBarBatteryIconView::render(MenuBarIconDrawing::make({-4, true}, true, false, false, 2));
    const QImage full = MenuBarBatteryIconView::render(MenuBarIconDrawing::make({250, true}, true, false, false, 2));
    EXPECT_LT(opaqueIn(empty, 20), 6);
    EXPECT_GT(opaqueIn(full, 20), 15);

    // With the third argument false, the picture is a 24 by 24 square instead of the battery
    // shape.
    const QImage none = MenuBarBatteryIconView::render(MenuBarIconDrawing::make({50, true}, false, false, true, 2));
    EXPECT_EQ(none.size(), QSize(24, 24));
    EXPECT_TRUE(hasColour(none, Qt::white));
}

TEST_F(IconView, RedrawsOnlyWhenWhatItShowsChanges) {
    MenuBarBatteryIconView view(model, true, appearance, nullptr);
    EXPECT_EQ(view.renderCount(), 1); // the empty outline of the start value
    int changes = 0;
    // Connected after construction, so the first render is not counted in changes.
    QObject::connect(&view, &MenuBarBatteryIconView::imageChanged, [&] { ++changes; });

    model.take(sample(64, PowerSource::battery));
    EXPECT_EQ(view.renderCount(), 2);
    model.take(sample(64, PowerSource::battery)); // an unchanged sample draws nothing
    view.refresh();                               // nor does a look at unchanged inputs
    EXPECT_EQ(view.renderCount(), 2);

    model.take(sample(64, PowerSource::ac)); // only the bolt changes: one drawing
    EXPECT_EQ(view.renderCount(), 3);
    EXPECT_TRUE(view.drawing()->glyph.showsBolt);

    appearance.setPreferredDark(!appearance.isDark()); // the appearance switch redraws
    EXPECT_EQ(view.renderCount(), 4);
    // Renders two to four came after the connection, which gives three signals.
    EXPECT_EQ(changes, 3);
}

TEST_F(IconView, WithoutABatteryIsAlwaysTheCrossedOutBolt) {
    // Built without a battery, so samples on either power source change nothing and the first
    // image stays.
    MenuBarBatteryIconView view(model, false, appearance, nullptr);
    const QImage first = view.image();
    model.take(sample(80, PowerSource::ac));
    model.take(sample(20, PowerSource::battery));
    EXPECT_EQ(view.renderCount(), 1);
    EXPECT_EQ(view.drawing()->kind, MenuBarIconDrawing::Kind::noBattery);
    EXPECT_EQ(view.image(), first);
}
