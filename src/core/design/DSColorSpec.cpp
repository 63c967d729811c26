#include "core/design/DSColorSpec.h"

namespace vantorel {

namespace {
constexpr DSColorSpec neutral(double alpha) { return {DSColorSpec::Kind::neutral, alpha, alpha}; }
constexpr DSColorSpec neutral(double alpha, double light) { return {DSColorSpec::Kind::neutral, alpha, light}; }
constexpr DSColorSpec system(DSColorSpec::Kind kind) { return {kind, 1, 1}; }
} // namespace

DSColorSpec DSColorSpec::of(DSColor role) {
    // Opacities exactly as designed: 0.8471, not 0.85. Secondary and
    // tertiary text are strong enough for 4.5:1 on every surface text sits
    // on, a hovered row included, and stay apart from each other and from
    // primary; the quaternary ink (a large symbol) reaches 3:1.
    switch (role) {
    case DSColor::textPrimary: return neutral(0.8471);
    case DSColor::textSecondary: return neutral(0.72);
    case DSColor::textTertiary: return neutral(0.60);
    case DSColor::textQuaternary: return neutral(0.45);
    case DSColor::fillRaised: return neutral(0.0784);
    case DSColor::fillHover: return neutral(0.0784);
    case DSColor::fillSubtle: return neutral(0.0471);
    case DSColor::fillFaint: return neutral(0.0275);
    case DSColor::fillTrack: return neutral(0.098);
    case DSColor::fillSelected: return neutral(0.16);
    case DSColor::separator: return neutral(0.098);
    case DSColor::dataPrimary: return neutral(0.55, 0.607);
    // Chart marks reach 3:1 on the window and on cards.
    case DSColor::dataSecondary: return neutral(0.40, 0.45);
    case DSColor::accent: return system(Kind::accent);
    case DSColor::gain: return system(Kind::green);
    case DSColor::attention: return system(Kind::orange);
    case DSColor::destructive: return system(Kind::red);
    case DSColor::powerSave: return system(Kind::yellow);
    case DSColor::surfaceOpaque: return system(Kind::surfaceOpaque);
    }
    return neutral(0.8471);
}

} // namespace vantorel
