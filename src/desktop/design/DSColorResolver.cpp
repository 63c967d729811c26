/*
 * Turns colour roles into concrete QColors for a light or dark appearance. The palette overload
 * decides the appearance from the window's lightness, takes opaque surfaces from the palette's
 * Base, and measures the accent against that palette's window. Other roles go to the bool
 * overload, which builds neutrals from black or white ink at the role's opacity, semantic colours
 * from a fixed table, and the accent against the reference window. Readable accents are kept in a
 * mutex-guarded cache that every caller shares. The remaining helpers derive tints, faded colours,
 * column gradients and fills under white labels from a colour they are given.
 */
#include "desktop/design/DSColorResolver.h"

#include <map>
#include <mutex>
#include <tuple>

#include "core/design/DSChart.h"
#include "core/design/DSColorSpec.h"
#include "core/design/DSContrast.h"

namespace vantorel {

namespace {

// Our own semantic colours, dark enough on light surfaces and light enough
// on dark ones to read as text (4.5:1), also on their own tint.
QColor semantic(DSColorSpec::Kind kind, bool dark) {
    // Only the four semantic kinds have entries; any other kind returns a default-constructed,
    // invalid QColor, so color() must handle neutral, accent and surfaceOpaque before reaching
    // here.
    switch (kind) {
    case DSColorSpec::Kind::green: return dark ? QColor(101, 208, 128) : QColor(24, 100, 44);
    case DSColorSpec::Kind::orange: return dark ? QColor(255, 167, 63) : QColor(133, 71, 0);
    case DSColorSpec::Kind::red: return dark ? QColor(255, 162, 155) : QColor(165, 34, 26);
    case DSColorSpec::Kind::yellow: return dark ? QColor(255, 212, 64) : QColor(109, 83, 0);
    default: return {};
    }
}

// Drops alpha and keeps the 0–255 channel scale as doubles.
DSRgb rgb(const QColor& c) {
    return {static_cast<double>(c.red()), static_cast<double>(c.green()), static_cast<double>(c.blue())};
}

// Truncates instead of rounding, so a channel of 127.9 becomes 127; the result is fully opaque
// until a caller sets alpha.
QColor qcolor(DSRgb c) {
    return QColor(static_cast<int>(c.red), static_cast<int>(c.green), static_cast<int>(c.blue));
}

// The accent as text: every surface text sits on (the window, a list panel,
// a hovered row in it, a raised card) and its own tint over the window and
// the panel, as behind a badge.
QColor readableAccent(const QColor& accent, const QColor& window, bool dark) {
    // Static state shared by every call and thread: the lock serialises the lookup and the
    // computation, and the key is accent, window and appearance.
    static std::mutex mutex;
    static std::map<std::tuple<QRgb, QRgb, bool>, QColor> known;
    const std::lock_guard lock(mutex);
    const auto key = std::make_tuple(accent.rgb(), window.rgb(), dark);
    if (const auto it = known.find(key); it != known.end()) return it->second;
    // Surfaces are modelled the way color() builds neutral roles: white ink in dark appearance,
    // black in light, laid over the window at each fill role's opacity.
    const DSRgb ink = dark ? DSRgb{255, 255, 255} : DSRgb{0, 0, 0};
    const auto alpha = [dark](DSColor role) { return DSColorSpec::of(role).opacity(dark); };
    const DSRgb base = rgb(window);
    // The panel and the raised card sit on the window; the hovered row sits on the panel, so it is
    // composited over the panel and not over the window.
    const DSRgb panel = DSContrast::over(ink, alpha(DSColor::fillSubtle), base);
    const DSRgb hovered = DSContrast::over(ink, alpha(DSColor::fillHover), panel);
    const DSRgb raised = DSContrast::over(ink, alpha(DSColor::fillRaised), base);
    const auto enough = [&](DSRgb c) {
        // The candidate must reach text contrast on all six backgrounds, including its own tint
        // over the window and over the panel, since a badge draws the colour on its own tint.
        for (const DSRgb surface : {base, panel, hovered, raised, DSContrast::over(c, DSColorSpec::tintOpacity, base),
                                    DSContrast::over(c, DSColorSpec::tintOpacity, panel)})
            if (DSContrast::ratio(c, surface) < DSContrast::text) return false;
        return true;
    };
    // The second argument is true in light appearance, the same value fillUnderWhite passes to
    // darken, so light mode darkens the accent and dark mode moves it the other way.
    QColor out = qcolor(DSContrast::reaching(rgb(accent), !dark, enough));
    // The search works on opaque RGB; the accent's own alpha is put back afterwards.
    out.setAlpha(accent.alpha());
    // Bounds memory by clearing the whole cache once it passes 64 entries; later calls simply
    // recompute.
    if (known.size() > 64) known.clear();
    return known.emplace(key, out).first->second;
}

} // namespace

// Lightness here is (max + min) / 2 of the channels: the reference dark window (43, 43, 46) gives
// about 0.17, so it counts as dark.
bool DSColorResolver::isDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

QColor DSColorResolver::referenceWindow(bool dark) { return dark ? QColor(43, 43, 46) : QColor(242, 242, 244); }

// Reads everything from the palette's Active group, whatever state the widget is in.
QColor DSColorResolver::color(DSColor role, const QPalette& palette) {
    const auto kind = DSColorSpec::of(role).kind;
    // Opaque surfaces come straight from the palette's Base, without consulting the appearance.
    if (kind == DSColorSpec::Kind::surfaceOpaque) return palette.color(QPalette::Active, QPalette::Base);
    const bool dark = isDark(palette);
    if (kind == DSColorSpec::Kind::accent)
        return readableAccent(palette.color(QPalette::Active, QPalette::Highlight),
                              palette.color(QPalette::Active, QPalette::Window), dark);
    return color(role, dark, QColor());
}

// Without a palette, the accent is made readable against referenceWindow(dark), so it can differ
// from the palette overload for the same highlight.
QColor DSColorResolver::color(DSColor role, bool dark, const QColor& accent) {
    const auto spec = DSColorSpec::of(role);
    switch (spec.kind) {
    case DSColorSpec::Kind::neutral: {
        QColor ink = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        // Pure white or black at the role's opacity for this appearance, so the colour blends with
        // whatever surface it is drawn on.
        ink.setAlphaF(static_cast<float>(spec.opacity(dark)));
        return ink;
    }
    case DSColorSpec::Kind::accent: return readableAccent(accent, referenceWindow(dark), dark);
    case DSColorSpec::Kind::surfaceOpaque: return dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    default: return semantic(spec.kind, dark);
    }
}

// Replaces any alpha the colour had with the shared tint opacity, which readableAccent also uses
// when testing a badge background.
QColor DSColorResolver::tint(QColor color) {
    color.setAlphaF(static_cast<float>(DSColorSpec::tintOpacity));
    return color;
}

// Only the white label's contrast is tested, so a fill that already reaches it should come back
// with its colour unchanged; its alpha is carried over.
QColor DSColorResolver::fillUnderWhite(const QColor& fill) {
    const DSRgb white{255, 255, 255};
    QColor out = qcolor(DSContrast::reaching(
        rgb(fill), true, [&](DSRgb c) { return DSContrast::ratio(white, c) >= DSContrast::text; }));
    out.setAlpha(fill.alpha());
    return out;
}

// The gradient runs down the column's left edge, so only the vertical position matters and every
// pixel row of the column gets one colour.
QLinearGradient DSColorResolver::columnFill(const QColor& color, const QRectF& column) {
    QLinearGradient gradient(column.topLeft(), column.bottomLeft());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, faded(color, DSChart::columnBottomOpacity));
    return gradient;
}

// Scales the existing alpha rather than setting it: alpha 0.5 with factor 0.62 gives 0.31.
QColor DSColorResolver::faded(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

} // namespace vantorel
