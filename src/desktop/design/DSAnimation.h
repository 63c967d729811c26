#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

#include "core/design/DSMotion.h"

namespace vantorel {

// The motion tokens as Qt animations, with our own easing curves.
struct DSAnimation {
    static QEasingCurve curve(const DSMotion& motion);
    static int durationMs(const DSMotion& motion);
    // A 0→1 animation with the token's curve and duration, owned by `parent`.
    static QVariantAnimation* make(const DSMotion& motion, QObject* parent);
};

} // namespace vantorel
