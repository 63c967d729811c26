#include "core/design/DSColorSpec.h"

namespace vantorel {

namespace {
constexpr DSColorSpec neutral(double alpha) { return {DSColorSpec::Kind::neutral, alpha, alpha}; }
constexpr DSColorSpec neutral(double alpha, double light) { return {DSColorSpec::Kind::neutral, alpha, light}; }
constexpr DSColorSpec system(DSColorSpec::Kind kind) { return {kind, 1, 1}; }
} // namespace

DSColorSpec DSColorSpec::of(DSColor role) {
    // Opacities exactly as designed: 0.8471, not 0.85.
    switch (role) {
    case DSColor::textPrimary: return neutral(0.8471);
    case DSColor::textSecondary: return neutral(0.549, 0.607);
    case DSColor::textTertiary: return neutral(0.2471, 0.324);
    case DSColor::textQuaternary: return neutral(0.098, 0.128);
    case DSColor::fillRaised: return neutral(0.0784);
    case DSColor::fillHover: return neutral(0.0784);
    case DSColor::fillSubtle: return neutral(0.0471);
    case DSColor::fillFaint: return neutral(0.0275);
    case DSColor::fillTrack: return neutral(0.098);
    case DSColor::fillSelected: return neutral(0.16);
    case DSColor::separator: return neutral(0.098);
    case DSColor::dataPrimary: return neutral(0.55, 0.607);
    case DSColor::dataSecondary: return neutral(0.33, 0.4165);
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
