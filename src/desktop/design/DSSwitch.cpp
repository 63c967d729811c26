/*
 * Draws a checkable switch whose knob position position_ runs from 0 (off) to 1 (on). Check
 * changes set in code reach checkStateSet and snap; user toggles reach nextCheckState and animate.
 * follow() stops any running motion before either, and the animation's value is mapped onto the
 * new checked state. paintEvent blends the track colour and places the knob from the same
 * position.
 */
#include "desktop/design/DSSwitch.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"

namespace vantorel {

DSSwitch::DSSwitch(bool on, QWidget* parent) : QAbstractButton(parent), motion_(DSAnimation::make(DSMotion::micro, this)) {
    setCheckable(true);
    setChecked(on);
    position_ = on ? 1 : 0;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The value is taken as progress toward the current checked state, so when turning off it is
    // mirrored: 0.25 gives position 0.75.
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        position_ = isChecked() ? t : 1 - t;
        update();
    });
}

void DSSwitch::checkStateSet() {
    QAbstractButton::checkStateSet();
    // setChecked from code lands here, so the knob jumps without motion.
    follow(false);
}

void DSSwitch::nextCheckState() {
    QAbstractButton::nextCheckState();
    // A click or key toggle lands here after the state flips, so the motion runs toward the new
    // state.
    follow(true);
}

void DSSwitch::follow(bool animated) {
    const double target = isChecked() ? 1 : 0;
    motion_->stop();
    // A hidden switch snaps, since any motion would go unseen.
    if (!animated || !isVisible()) {
        position_ = target;
        update();
        return;
    }
    motion_->start();
}

void DSSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, trackWidth, trackHeight).translated((width() - trackWidth) / 2.0,
                                                                          (height() - trackHeight) / 2.0);
    const QColor off = DSColorResolver::color(DSColor::fillTrack, palette());
    const QColor on = DSColorResolver::color(DSColor::accent, palette());
    QColor fill;
    // Each channel, alpha included, is interpolated linearly: at position 0.5 the track is halfway
    // between the track and accent colours.
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * position_,
                 off.greenF() + (on.greenF() - off.greenF()) * position_,
                 off.blueF() + (on.blueF() - off.blueF()) * position_,
                 off.alphaF() + (on.alphaF() - off.alphaF()) * position_);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    const double knob = trackHeight - 2 * knobInset;
    // The knob travels the track width less both insets and its own size, so at 0 and 1 it sits
    // one inset from either end.
    const double x = track.left() + knobInset + position_ * (trackWidth - 2 * knobInset - knob);
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    // A faint dark copy half a pixel lower shows as a shadow under the white knob.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knobRect.translated(0, 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knobRect);
    if (hasFocus()) {
        QPainterPath ring;
        // The focus ring lies one pixel outside the track, its corner radius grown by the same
        // pixel.
        ring.addRoundedRect(track.adjusted(-1, -1, 1, 1), trackHeight / 2.0 + 1, trackHeight / 2.0 + 1);
        DSFocusRing::paint(p, ring, palette());
    }
}

} // namespace vantorel
