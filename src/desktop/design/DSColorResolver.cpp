#include "desktop/design/DSColorResolver.h"

#include "core/design/DSChart.h"
#include "core/design/DSColorSpec.h"

namespace vantorel {

namespace {
// Our own semantic colours, a little brighter on dark materials.
QColor semantic(DSColorSpec::Kind kind, bool dark) {
    switch (kind) {
    case DSColorSpec::Kind::green: return dark ? QColor(62, 196, 96) : QColor(36, 150, 66);
    case DSColorSpec::Kind::orange: return dark ? QColor(255, 160, 48) : QColor(226, 120, 0);
    case DSColorSpec::Kind::red: return dark ? QColor(255, 92, 80) : QColor(214, 44, 34);
    case DSColorSpec::Kind::yellow: return dark ? QColor(255, 212, 64) : QColor(204, 156, 0);
    default: return {};
    }
}
} // namespace

bool DSColorResolver::isDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

QColor DSColorResolver::color(DSColor role, const QPalette& palette) {
    QColor c = color(role, isDark(palette), palette.color(QPalette::Active, QPalette::Highlight));
    if (DSColorSpec::of(role).kind == DSColorSpec::Kind::surfaceOpaque)
        c = palette.color(QPalette::Active, QPalette::Base);
    return c;
}

QColor DSColorResolver::color(DSColor role, bool dark, const QColor& accent) {
    const auto spec = DSColorSpec::of(role);
    switch (spec.kind) {
    case DSColorSpec::Kind::neutral: {
        QColor ink = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        ink.setAlphaF(static_cast<float>(spec.opacity(dark)));
        return ink;
    }
    case DSColorSpec::Kind::accent: return accent;
    case DSColorSpec::Kind::surfaceOpaque: return dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    default: return semantic(spec.kind, dark);
    }
}

QColor DSColorResolver::tint(QColor color) {
    color.setAlphaF(static_cast<float>(DSColorSpec::tintOpacity));
    return color;
}

QLinearGradient DSColorResolver::columnFill(const QColor& color, const QRectF& column) {
    QLinearGradient gradient(column.topLeft(), column.bottomLeft());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, faded(color, DSChart::columnBottomOpacity));
    return gradient;
}

QColor DSColorResolver::faded(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

} // namespace vantorel
