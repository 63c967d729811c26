#pragma once

#include "core/design/DSBatteryGlyph.h"
#include "core/viewmodel/BatteryIconViewModel.h"

namespace vantorel {

// Everything the tray icon's picture depends on. Panels do not tint tray
// icons, so the outline is drawn in the panel's text colour for the
// appearance (white on dark, black on light) and the picture is rebuilt
// exactly when this value changes.
struct MenuBarIconDrawing {
    enum class Kind {
        battery,   // the battery glyph at the charge, with a bolt off battery
        noBattery, // the crossed-out bolt, whatever the samples say
    };

    // The glyph's width in logical pixels; it is half as high.
    static constexpr double iconWidth = 25;
    // The crossed-out bolt's box.
    static constexpr double symbolSize = 12;

    Kind kind = Kind::battery;
    DSBatteryGlyph glyph{};
    bool lowPowerFill = false; // the fill in the power-save colour
    bool dark = false;         // white outline when true, black when false
    double devicePixelRatio = 1;

    // `devicePixelRatio` is the panel screen's; none or a value that is not a
    // positive number gives 2.
    static MenuBarIconDrawing make(const BatteryIconViewModel& model, bool hasBattery, bool lowPowerMode, bool dark,
                                   double devicePixelRatio);

    bool operator==(const MenuBarIconDrawing&) const = default;
};

} // namespace vantorel
