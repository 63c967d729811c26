/*
 * Maps each badge tone to a foreground, a background and whether the background is drawn at tint
 * opacity.
 */
#include "core/design/DSBadge.h"

namespace vantorel {

DSBadge::Colors DSBadge::colors(Tone tone) {
    switch (tone) {
    case Tone::neutral: return {DSColor::textSecondary, DSColor::fillRaised, false};
    // Coloured tones use one role for both text and a tinted background, while neutral and
    // selected use plain fills.
    case Tone::attention: return {DSColor::attention, DSColor::attention, true};
    case Tone::gain: return {DSColor::gain, DSColor::gain, true};
    case Tone::selected: return {DSColor::textPrimary, DSColor::fillTrack, false};
    case Tone::live: return {DSColor::accent, DSColor::accent, true};
    }
    // Reached only for a value outside the enum; it gives the default colours.
    return {};
}

} // namespace vantorel
