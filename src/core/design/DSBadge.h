#pragma once

#include <string>

#include "core/design/DSColor.h"

namespace vantorel {

// A small capsule status label in upper-case caption type, tinted by a tone,
// with an optional leading dot.
struct DSBadge {
    enum class Tone { neutral, attention, gain, selected, live };
    struct Colors {
        DSColor foreground = DSColor::textSecondary;
        DSColor background = DSColor::fillRaised;
        // The background is the colour at the tint opacity, not the role's own.
        bool tinted = false;
        bool operator==(const Colors&) const = default;
    };

    std::string title{};
    Tone tone = Tone::neutral;
    bool showsDot = false;

    static Colors colors(Tone tone);

    bool operator==(const DSBadge&) const = default;
};

} // namespace vantorel
