/*
 * Limits progress to a drawable share and gives its spoken percent.
 */
#include "core/design/DSProgressCapsule.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

double DSProgressCapsule::clamped() const {
    if (!std::isfinite(progress)) return 0;
    return std::clamp(progress, 0.0, 1.0);
}

std::string DSProgressCapsule::accessibilityValue() const {
    // The cast truncates toward zero, and clamped keeps the result within 0–100.
    return std::to_string(static_cast<int>(clamped() * 100)) + "%";
}

} // namespace vantorel
