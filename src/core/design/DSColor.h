#pragma once

namespace vantorel {

// The colour roles of the design tokens. The core names a role; the desktop
// side resolves it to a colour for the current appearance (DSColorSpec).
enum class DSColor {
    textPrimary,
    textSecondary,
    textTertiary,
    textQuaternary,
    fillRaised,
    fillHover,
    fillSubtle,
    fillFaint,
    fillTrack,
    fillSelected,
    separator,
    dataPrimary,
    dataSecondary,
    accent,
    gain,
    attention,
    destructive,
    powerSave,
    surfaceOpaque,
};

} // namespace vantorel
