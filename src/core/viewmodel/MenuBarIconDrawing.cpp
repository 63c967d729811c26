#include "core/viewmodel/MenuBarIconDrawing.h"

#include <cmath>

namespace vantorel {

MenuBarIconDrawing MenuBarIconDrawing::make(const BatteryIconViewModel& model, bool hasBattery, bool lowPowerMode,
                                            bool dark, double devicePixelRatio) {
    MenuBarIconDrawing drawing;
    drawing.dark = dark;
    drawing.devicePixelRatio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 2;
    if (!hasBattery) {
        // The samples play no part: the picture is the same whatever they say.
        drawing.kind = Kind::noBattery;
        drawing.glyph = {};
        return drawing;
    }
    drawing.glyph = {model.level(), model.showsBolt(), iconWidth};
    drawing.lowPowerFill = lowPowerMode;
    return drawing;
}

} // namespace vantorel
