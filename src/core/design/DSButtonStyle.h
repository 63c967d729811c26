#pragma once

#include <optional>

#include "core/design/DSColor.h"
#include "core/design/DSTextStyle.h"

namespace vantorel {

// The looks a button can take: three filled capsules as wide as offered
// (primary, secondary, destructive), a compact capsule that hugs its label,
// and an inline text link in a tone. A look shows the pressed state; hover
// looks the same, and a disabled button is dimmed like every disabled control.
struct DSButtonStyle {
    enum class Background { none, fill, tint };

    DSTextStyle text{};
    // Absent: white, whatever the appearance.
    std::optional<DSColor> textColor{};
    double horizontalPadding = 0;
    double verticalPadding = 0;
    bool fillsWidth = false;
    Background background = Background::none;
    // The fill's colour, or the colour whose tint fills.
    DSColor backgroundColor = DSColor::accent;
    double pressedOpacity = 0.8;

    static DSButtonStyle dsPrimary();
    static DSButtonStyle dsSecondary();
    static DSButtonStyle dsDestructive();
    static DSButtonStyle dsCompact();
    static DSButtonStyle dsInlineLink(DSColor tone = DSColor::textSecondary);
    static DSButtonStyle dsInlineAccent() { return dsInlineLink(DSColor::accent); }
    static DSButtonStyle dsInlineDestructive() { return dsInlineLink(DSColor::destructive); }

    double opacity(bool pressed) const { return pressed ? pressedOpacity : 1; }
    // The button's size around a label of the given size: padded, and for a
    // full-width look exactly as wide as offered, its label cut to fit.
    double width(double labelWidth, double offered) const;
    double height(double labelHeight) const { return labelHeight + 2 * verticalPadding; }

    bool operator==(const DSButtonStyle&) const = default;
};

} // namespace vantorel
