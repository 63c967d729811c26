/*
 * Checks DSButton across its styles: how wide each style lays out in a row, how pressing changes
 * content opacity over time, how disabling dims it once even inside a disabled DSSettingRow, and
 * that link styles draw their label in their tone. The fixture makes sure a QApplication exists
 * before each test. The helpers run the event loop for a fixed time or render a widget into a
 * transparent premultiplied image, so the amount of ink drawn can be summed from alpha.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>

#include <cmath>
#include <optional>

#include "core/design/DSLayout.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSSettingRow.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

class Buttons : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }

    // Lets the press animation run out.
    static void settle() {
        // Spins the event loop for 180 ms of wall time, handling events in slices of at most 20
        // ms.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 180) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static QImage render(QWidget& w) {
        // Starts fully transparent so every counted alpha comes from the widget's own painting;
        // DrawChildren without DrawWindowBackground leaves the background out.
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

} // namespace

TEST_F(Buttons, FullWidthLooksFollowTheContainerOthersHugTheirLabel) {
    struct Row {
        const char* name;
        DSButtonStyle style;
        bool followsContainer;
    };
    // followsContainer marks the styles expected to fill the row's width; compact and link keep
    // their size hint at either width.
    const Row rows[] = {
        {"primary", DSButtonStyle::dsPrimary(), true},
        {"secondary", DSButtonStyle::dsSecondary(), true},
        {"destructive", DSButtonStyle::dsDestructive(), true},
        {"compact", DSButtonStyle::dsCompact(), false},
        {"link", DSButtonStyle::dsInlineLink(), false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // 70 is narrower than the label, so the full-width styles must elide it; 400 leaves room,
        // so the label must show whole.
        for (const int width : {70, 400}) {
            QWidget box;
            auto* layout = new QHBoxLayout(&box);
            // Zero margins so the button's width can be compared directly with the box width.
            layout->setContentsMargins(0, 0, 0, 0);
            auto* button = new DSButton("Quit the app", r.style, &box);
            layout->addWidget(button);
            box.resize(width, 60);
            // Places the button now rather than on a later event, so its geometry can be read
            // straight away.
            layout->activate();
            if (r.followsContainer) {
                EXPECT_EQ(button->width(), width);
                EXPECT_EQ(button->capsuleRect().width(), width);
                // The label stays centred; cut only when there is no room.
                EXPECT_EQ(button->shownText() == "Quit the app", width == 400);
            } else {
                EXPECT_EQ(button->width(), button->sizeHint().width());
                EXPECT_EQ(button->shownText(), "Quit the app");
            }
        }
    }
    DSButton compact("Quit", DSButtonStyle::dsCompact());
    DSButton link("Quit", DSButtonStyle::dsInlineLink());
    // A link has no capsule, so its hint is the bare label width; compact must add exactly 28 to
    // it.
    EXPECT_EQ(compact.sizeHint().width(), link.sizeHint().width() + 28) << "14 points either side";
    EXPECT_EQ(compact.sizeHint().height(), 14 + 10);
    EXPECT_EQ(DSButton("Quit", DSButtonStyle::dsPrimary()).sizeHint().height(), 16 + 16);
    EXPECT_TRUE(link.capsuleRect().isEmpty());
}

TEST_F(Buttons, PressingDimsAndReleasingRestores) {
    struct Row {
        DSButtonStyle style;
        double pressed;
    };
    const Row rows[] = {{DSButtonStyle::dsPrimary(), 0.8},
                        {DSButtonStyle::dsCompact(), 0.8},
                        {DSButtonStyle::dsInlineAccent(), 0.549}};
    for (const auto& r : rows) {
        DSButton button("Go", r.style);
        // Until the animation ends, however slowly a loaded machine runs it.
        const auto settleAt = [&](double target) {
            QElapsedTimer timer;
            timer.start();
            while (std::abs(button.contentOpacity() - target) > 1e-9 && timer.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        // Emitting the signals directly drives the press state without synthesised mouse events;
        // primary and compact dim to 0.8, the inline accent link to 0.549.
        Q_EMIT button.pressed();
        settleAt(r.pressed);
        EXPECT_NEAR(button.contentOpacity(), r.pressed, 1e-9);
        Q_EMIT button.released();
        settleAt(1);
        EXPECT_NEAR(button.contentOpacity(), 1, 1e-9);
    }
}

TEST_F(Buttons, ADisabledButtonIsDimmedOnceEvenInsideADisabledRow) {
    // How much is drawn: the capsule's fill and the label's ink.
    const auto ink = [](const QImage& image) {
        double alpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) alpha += qAlpha(image.pixel(x, y));
        return alpha;
    };
    for (const auto& style : {DSButtonStyle::dsPrimary(), DSButtonStyle::dsCompact(), DSButtonStyle::dsDestructive(),
                              DSButtonStyle::dsInlineLink()}) {
        DSButton button("Quit", style);
        // Gives the button room beyond its hint before rendering the enabled reference image.
        button.resize(button.sizeHint() + QSize(40, 0));
        const QImage enabled = render(button);
        button.setEnabled(false);
        // Where the label overlaps the capsule the two dimmed layers add up a little.
        EXPECT_NEAR(ink(render(button)) / ink(enabled), DSLayout::disabledOpacity, 0.05);
        button.setEnabled(true);
        // Re-enabling must restore the enabled picture exactly, pixel for pixel.
        EXPECT_EQ(render(button), enabled);

        // The row dims its control: the button does not dim itself again.
        auto* inRow = new DSButton("Quit", style);
        DSSettingRow row("Quit when idle", std::nullopt, inRow);
        row.setRowEnabled(false);
        // Same fixed size as the standalone button, so the two ink totals compare like for like.
        inRow->setFixedSize(button.size());
        EXPECT_FALSE(inRow->isEnabled());
        row.resize(row.sizeHint() + QSize(100, 0));
        row.layout()->activate();
        // Only the control's rectangle is cut out of the row's rendering, so the row's own title
        // ink is not counted.
        const QImage inRowDrawn = render(row).copy(inRow->geometry());
        // If the button dimmed itself on top of the row's dimming, the ratio would fall towards
        // the square of disabledOpacity and miss the tolerance.
        EXPECT_NEAR(ink(inRowDrawn) / ink(enabled), DSLayout::disabledOpacity, 0.05);
    }
}

TEST_F(Buttons, LinksTakeTheirTone) {
    const QPalette palette = QApplication::palette();
    struct Row {
        DSButtonStyle style;
        DSColor tone;
    };
    const Row rows[] = {{DSButtonStyle::dsInlineLink(), DSColor::textSecondary},
                        {DSButtonStyle::dsInlineAccent(), DSColor::accent},
                        {DSButtonStyle::dsInlineDestructive(), DSColor::destructive}};
    for (const auto& r : rows) {
        DSButton link("Show all apps", r.style);
        link.resize(link.sizeHint());
        const QImage image = render(link);
        // The most opaque pixel of the label is the tone itself.
        QColor strongest(Qt::transparent);
        // Scans every pixel for the highest alpha; antialiased edges are blended, so only a fully
        // covered glyph pixel carries the tone's own RGB.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > strongest.alpha()) strongest = image.pixelColor(x, y);
        const QColor tone = DSColorResolver::color(r.tone, palette);
        // A tolerance of 2 per channel absorbs rounding from premultiplied storage.
        EXPECT_NEAR(strongest.red(), tone.red(), 2);
        EXPECT_NEAR(strongest.green(), tone.green(), 2);
        EXPECT_NEAR(strongest.blue(), tone.blue(), 2);
    }
    // A DSInlineLink given only a title takes the inline accent style.
    EXPECT_EQ(DSInlineLink("Back").buttonStyle(), DSButtonStyle::dsInlineAccent());
}
