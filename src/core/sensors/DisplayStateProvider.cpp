/*
 * Builds a DisplayState from a display source; the default overload creates a sysfs source on each
 * call.
 */
#include "core/sensors/DisplayStateProvider.h"

#include "core/platform/linux/SysfsDisplaySource.h"

namespace vantorel {

DisplayState DisplayStateProvider::current() {
    SysfsDisplaySource source;
    return current(source);
}

DisplayState DisplayStateProvider::current(DisplaySource& source) {
    DisplayState state;
    // A backlight with a zero or negative maximum leaves both fields absent, so the brightness
    // bucket is −1.
    if (const auto panel = source.backlight(); panel && panel->max > 0) {
        state.backlightMicroAmps = panel->value;
        state.backlightMaxMicroAmps = panel->max;
    }
    state.isDisplayOn = source.isDisplayOn();
    state.externalDisplayCount = source.externalDisplayCount();
    return state;
}

} // namespace vantorel
