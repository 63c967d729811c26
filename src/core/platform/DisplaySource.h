#pragma once

#include <optional>

namespace vantorel {

// What the machine says about its displays.
class DisplaySource {
public:
    // The built-in panel's backlight level and its largest level, in the
    // driver's own units; max is above 0.
    struct Backlight {
        double value = 0;
        double max = 0;
        bool operator==(const Backlight&) const = default;
    };

    virtual ~DisplaySource() = default;
    virtual std::optional<Backlight> backlight() = 0;
    // The main display is not asleep.
    virtual bool isDisplayOn() = 0;
    // Active displays that are not built in.
    virtual int externalDisplayCount() = 0;
};

} // namespace vantorel
