#pragma once

#include <string>

#include "core/design/DSColor.h"

namespace vantorel {

// A thin progress capsule: a neutral track with a toned fill over a share of
// its width. `Tone` is the one colour vocabulary of every bar-like part.
struct DSProgressCapsule {
    enum class Tone { neutral, gain, attention, accent };

    double progress = 0;
    Tone tone = Tone::neutral;
    double height = 4;

    static constexpr DSColor color(Tone tone) {
        switch (tone) {
        case Tone::neutral: return DSColor::textTertiary;
        case Tone::gain: return DSColor::gain;
        case Tone::attention: return DSColor::attention;
        case Tone::accent: return DSColor::accent;
        }
        return DSColor::textTertiary;
    }
    // 0 for a value that is not finite (an infinite progress draws empty,
    // not full), else limited to 0–1.
    double clamped() const;
    // The whole percent, truncated: "45%" for 0.456, "100%" for 1.7.
    std::string accessibilityValue() const;

    bool operator==(const DSProgressCapsule&) const = default;
};

} // namespace vantorel
