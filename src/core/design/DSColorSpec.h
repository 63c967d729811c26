#pragma once

#include "core/design/DSColor.h"

namespace vantorel {

// What a colour role is made of. Most roles are a neutral ink (white on a
// dark appearance, black on a light one) at a fixed opacity; a few roles with
// a separate light opacity are darker on light materials so they keep their
// contrast. The rest are the desktop's semantic colours, the accent and the
// opaque text background.
struct DSColorSpec {
    enum class Kind { neutral, green, orange, red, yellow, accent, surfaceOpaque };

    Kind kind = Kind::neutral;
    double darkOpacity = 1;
    double lightOpacity = 1;

    // The opacity a coloured label's tinted background takes.
    static constexpr double tintOpacity = 0.16;

    static DSColorSpec of(DSColor role);
    double opacity(bool dark) const { return dark ? darkOpacity : lightOpacity; }

    bool operator==(const DSColorSpec&) const = default;
};

} // namespace vantorel
