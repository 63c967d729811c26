#pragma once

#include <optional>
#include <string>

namespace vantorel {

// The display configuration at one instant; its keys name the buckets of the
// idle-floor statistics. On Linux the two backlight fields carry the panel's
// brightness level and maximum in the driver's units: only their ratio means
// anything, it is not a current.
struct DisplayState {
    std::optional<double> backlightMicroAmps;
    std::optional<double> backlightMaxMicroAmps;
    bool isDisplayOn = true;
    int externalDisplayCount = 0;

    // −1 when the ratio cannot be formed, else 0 to 9.
    int brightnessBucket() const;
    // "external|bucket|awake", e.g. "false|7|true".
    std::string key() const;
    // "external|bucket", e.g. "false|7".
    std::string regressionKey() const;
    // Not the plain built-in panel with a known backlight.
    bool isUnfamiliar() const;

    bool operator==(const DisplayState&) const = default;
};

} // namespace vantorel
