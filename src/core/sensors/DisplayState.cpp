/*
 * Buckets the backlight ratio and builds the text keys for the idle-floor statistics.
 */
#include "core/sensors/DisplayState.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

int DisplayState::brightnessBucket() const {
    if (!backlightMicroAmps || !backlightMaxMicroAmps || !(*backlightMaxMicroAmps > 0)) return -1;
    const double ratio = *backlightMicroAmps / *backlightMaxMicroAmps;
    if (!std::isfinite(ratio)) return -1;
    // Example: a ratio of 0.75 gives 7; full brightness gives 9, not 10.
    return static_cast<int>(std::trunc(std::clamp(ratio * 10.0, 0.0, 9.0)));
}

std::string DisplayState::regressionKey() const {
    return std::string(externalDisplayCount >= 1 ? "true" : "false") + "|" + std::to_string(brightnessBucket());
}

// The regression key ignores whether the display is on; this key adds it.
std::string DisplayState::key() const { return regressionKey() + "|" + (isDisplayOn ? "true" : "false"); }

bool DisplayState::isUnfamiliar() const { return externalDisplayCount > 0 || !backlightMicroAmps; }

} // namespace vantorel
