/*
 * Drives the toggle switch and the inline segmented control through clicks, key events and mouse
 * releases, and reads pixels from offscreen renders to check where the knob and the track are
 * painted. The drawn helper renders a widget into a transparent image so that pixels can be
 * sampled at positions computed from the switch's track constants. Each test calls ensureApp
 * first, because the widgets need a QApplication.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSSwitch.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

// The image is cleared to transparent before rendering, so any pixel the widget leaves unpainted
// keeps alpha zero instead of holding uninitialised memory.
QImage drawn(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

TEST(DSSwitchTest, AClickFlipsItAndCodeSetsItWithoutAClick) {
    testing::ensureApp();
    DSSwitch control(false);
    control.resize(control.sizeHint());
    std::vector<bool> clicks;
    QObject::connect(&control, &QAbstractButton::clicked, [&](bool on) { clicks.push_back(on); });

    control.click();
    EXPECT_TRUE(control.isChecked());
    control.setChecked(false); // the stored value wins; no click is reported
    EXPECT_FALSE(control.isChecked());
    // The switch is never shown, so the knob is expected to jump straight to the off position
    // rather than animate toward it.
    EXPECT_EQ(control.knobPosition(), 0) << "not on screen: no animation";
    // A space press followed by its release acts as a click, so clicked(true) is reported a second
    // time. The earlier setChecked(false) added no entry, which leaves the list at {true, true}.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&control, &space);
    QApplication::sendEvent(&control, &spaceUp);
    EXPECT_TRUE(control.isChecked());
    EXPECT_EQ(clicks, (std::vector<bool>{true, true}));

    control.setEnabled(false);
    control.click();
    EXPECT_TRUE(control.isChecked()) << "a disabled switch takes no click";
}

TEST(DSSwitchTest, TheTrackIsAccentWhileOnAndTheKnobSitsOnItsSide) {
    testing::ensureApp();
    for (const bool on : {false, true}) {
        DSSwitch control(on);
        control.resize(control.sizeHint());
        const auto image = drawn(control);
        const int midY = control.height() / 2;
        // This is the centre of the knob at the left end. The track is centred in the widget, and
        // the knob's centre sits half the track height in from the track's edge. With a width of
        // 60, a trackWidth of 40 and a trackHeight of 20: (60-40)/2 + 10 = 20, and rightKnob = 60
        // - 20 = 40.
        const int leftKnob = (control.width() - DSSwitch::trackWidth) / 2 + DSSwitch::trackHeight / 2;
        const int rightKnob = control.width() - leftKnob;
        const QColor accent = DSColorResolver::color(DSColor::accent, control.palette());
        // The knob is white; the other end shows the track.
        EXPECT_EQ(image.pixelColor(on ? rightKnob : leftKnob, midY), QColor(Qt::white)) << on;
        // The sample is taken 4 px beyond the centre of the knob's empty end, where only the track
        // shows. It should equal the accent only while the switch is on.
        const QColor track = image.pixelColor(on ? leftKnob - 4 : rightKnob + 4, midY);
        EXPECT_EQ(track == accent, on) << on;
    }
}

TEST(DSInlineSegmentedTest, AWideSwitcherSharesItsWidthBetweenTheSegments) {
    testing::ensureApp();
    using O = DSInlineSegmented::Option;
    // There are three options with the values 1 to 3, and the first one starts selected.
    DSInlineSegmented control({O{1, "General"}, O{2, "Notifications"}, O{3, "Measurements"}}, 1,
                              DSInlineSegmented::Size::tabs);
    // The natural width is taken before filling is turned on. That lets the later check confirm
    // that sizeHint ignores the actual size.
    const int natural = control.sizeHint().width();
    control.setFillsWidth(true);
    control.resize(428, control.sizeHint().height());
    EXPECT_EQ(control.sizeHint().width(), natural) << "the natural width does not follow the size";
    const auto rects = control.segmentRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_DOUBLE_EQ(rects[0].width(), rects[2].width());
    // The last segment ends trayPadding in from the right edge, so the equal segments and the
    // padding together span all 428 px.
    EXPECT_NEAR(rects[2].right(), 428 - DSInlineSegmented::trayPadding, 0.01);

    // A click in the last third chooses the last segment.
    QVariant reported;
    QObject::connect(&control, &DSInlineSegmented::selectionChanged, [&](const QVariant& v) { reported = v; });
    const QPointF p(420, control.height() / 2.0);
    // Only a release is sent, with no press. The test expects that a release alone inside a
    // segment changes and reports the selection.
    QMouseEvent release(QEvent::MouseButtonRelease, p, control.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&control, &release);
    EXPECT_EQ(reported, QVariant(3));

    // Too narrow to share: the segments keep their natural widths.
    control.resize(natural - 10, control.height());
    // Below the natural width, nothing is shared out, so the first segment is narrower than in the
    // 428 px layout.
    EXPECT_LT(control.segmentRects()[0].width(), rects[0].width());
}

} // namespace
} // namespace vantorel
