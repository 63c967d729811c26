#pragma once

#include "core/platform/DisplaySource.h"
#include "core/sensors/DisplayState.h"

namespace vantorel {

// Reads the display configuration afresh on every call; keeps nothing.
struct DisplayStateProvider {
    // From the machine's sysfs.
    static DisplayState current();
    // Backlight, then display sleep, then external displays, in that order.
    static DisplayState current(DisplaySource& source);
};

} // namespace vantorel
