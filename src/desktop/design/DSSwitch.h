#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace vantorel {

// An on/off switch: a capsule track, filled with the accent while on, and a
// round knob that slides to the side of the state. A click or the space key
// flips it and reports `toggled`; `setChecked` from code moves it without an
// animation when the switch is not on screen.
class DSSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;
    static constexpr int knobInset = 2;

    explicit DSSwitch(bool on = false, QWidget* parent = nullptr);

    // 0 off … 1 on; moves while the switch animates.
    double knobPosition() const { return position_; }

    // Room around the track for the focus ring.
    QSize sizeHint() const override { return {trackWidth + 4, trackHeight + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void follow(bool animated);

    double position_ = 0;
    QVariantAnimation* motion_;
};

} // namespace vantorel
