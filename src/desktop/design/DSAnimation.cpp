/*
 * Converts motion tokens into Qt easing curves, millisecond durations and ready-made 0→1
 * animations. Each token's progress function is wrapped in its own free function, because a custom
 * QEasingCurve type needs a plain function pointer.
 */
#include "desktop/design/DSAnimation.h"

#include <cmath>

namespace vantorel {

namespace {
// QEasingCurve takes a plain function, so one per token.
qreal microCurve(qreal t) { return DSMotion::micro.progress(t); }
qreal contentCurve(qreal t) { return DSMotion::content.progress(t); }
qreal screenCurve(qreal t) { return DSMotion::screen.progress(t); }
qreal heightCurve(qreal t) { return DSMotion::height.progress(t); }
} // namespace

// A token that is none of the four keeps the default QEasingCurve, which is linear.
QEasingCurve DSAnimation::curve(const DSMotion& motion) {
    QEasingCurve c;
    if (motion == DSMotion::micro) c.setCustomType(microCurve);
    else if (motion == DSMotion::content) c.setCustomType(contentCurve);
    else if (motion == DSMotion::screen) c.setCustomType(screenCurve);
    else if (motion == DSMotion::height) c.setCustomType(heightCurve);
    return c;
}

int DSAnimation::durationMs(const DSMotion& motion) {
    // Seconds to milliseconds, rounded to the nearest; for example 0.25 gives 250.
    return static_cast<int>(std::lround(motion.settleDuration() * 1000));
}

// The animation is returned unstarted; the caller starts it and reads values between 0 and 1.
QVariantAnimation* DSAnimation::make(const DSMotion& motion, QObject* parent) {
    auto* a = new QVariantAnimation(parent);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(durationMs(motion));
    a->setEasingCurve(curve(motion));
    return a;
}

} // namespace vantorel
