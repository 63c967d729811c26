/*
 * Builds the button looks. The four capsule looks share one helper that sets padding, width
 * behaviour, background and a 0.8 pressed opacity. The inline link sets only its text, colour and
 * a lighter pressed opacity, keeping the defaults of no padding and no background. width then
 * chooses between the offered width and the label's padded width.
 */
#include "core/design/DSButtonStyle.h"

#include <algorithm>

#include "core/design/DSText.h"

namespace vantorel {

namespace {
DSButtonStyle capsule(DSTextStyle text, std::optional<DSColor> textColor, bool wide, DSButtonStyle::Background background,
                      DSColor backgroundColor) {
    DSButtonStyle s;
    s.text = text;
    s.textColor = textColor;
    // Wide capsules get 12 by 8 points of padding and the compact one 14 by 5, which keeps it
    // short.
    s.horizontalPadding = wide ? 12 : 14;
    s.verticalPadding = wide ? 8 : 5;
    s.fillsWidth = wide;
    s.background = background;
    s.backgroundColor = backgroundColor;
    s.pressedOpacity = 0.8;
    return s;
}
constexpr auto semibold = DSFontWeight::semibold;
} // namespace

DSButtonStyle DSButtonStyle::dsPrimary() {
    return capsule(DSText::body.withWeight(semibold), std::nullopt, true, Background::fill, DSColor::accent);
}

DSButtonStyle DSButtonStyle::dsSecondary() {
    return capsule(DSText::body, DSColor::textPrimary, true, Background::fill, DSColor::fillRaised);
}

DSButtonStyle DSButtonStyle::dsDestructive() {
    return capsule(DSText::body.withWeight(semibold), DSColor::destructive, true, Background::tint,
                   DSColor::destructive);
}

DSButtonStyle DSButtonStyle::dsCompact() {
    return capsule(DSText::subheadline.withWeight(semibold), std::nullopt, false, Background::fill, DSColor::accent);
}

DSButtonStyle DSButtonStyle::dsInlineLink(DSColor tone) {
    DSButtonStyle s;
    s.text = DSText::subheadline.withWeight(semibold);
    s.textColor = tone;
    s.pressedOpacity = 0.549;
    return s;
}

// Example: a 40-point label with 14 points of padding is 68 wide in a hugging look, while a
// full-width look returns the offered width even when the label is wider.
double DSButtonStyle::width(double labelWidth, double offered) const {
    const double own = labelWidth + 2 * horizontalPadding;
    return fillsWidth ? offered : own;
}

} // namespace vantorel
