/*
 * Checks the preset DSButtonStyle looks. Each factory fixes a text style, an optional ink colour,
 * whether it fills the width and its background kind. opacity(pressed) dims the looks with a fill
 * or tint to 0.8 and the link looks to 0.549, while every look in the table stays at 1 unpressed.
 * The second test checks the width and height each look derives from its label width, the width
 * offered to it and its text's line height.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/design/DSButtonStyle.h"
#include "core/design/DSText.h"

using namespace vantorel;

TEST(DSButtonStyle, FiveLooksWithTheirPressedOpacity) {
    struct Row {
        const char* name;
        DSButtonStyle style;
        DSTextStyle text;
        std::optional<DSColor> ink;
        bool fillsWidth;
        DSButtonStyle::Background background;
        double pressed;
    };
    using B = DSButtonStyle::Background;
    const auto semibold = DSFontWeight::semibold;
    // An empty ink means the look's textColor holds no colour; only destructive uses a tinted
    // background.
    const Row rows[] = {
        {"primary", DSButtonStyle::dsPrimary(), DSText::body.withWeight(semibold), std::nullopt, true, B::fill, 0.8},
        {"secondary", DSButtonStyle::dsSecondary(), DSText::body, DSColor::textPrimary, true, B::fill, 0.8},
        {"destructive", DSButtonStyle::dsDestructive(), DSText::body.withWeight(semibold), DSColor::destructive, true,
         B::tint, 0.8},
        {"compact", DSButtonStyle::dsCompact(), DSText::subheadline.withWeight(semibold), std::nullopt, false, B::fill,
         0.8},
        {"link", DSButtonStyle::dsInlineLink(), DSText::subheadline.withWeight(semibold), DSColor::textSecondary, false,
         B::none, 0.549},
        {"accent link", DSButtonStyle::dsInlineAccent(), DSText::subheadline.withWeight(semibold), DSColor::accent,
         false, B::none, 0.549},
        {"destructive link", DSButtonStyle::dsInlineDestructive(), DSText::subheadline.withWeight(semibold),
         DSColor::destructive, false, B::none, 0.549},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.style.text, r.text);
        EXPECT_EQ(r.style.textColor, r.ink);
        EXPECT_EQ(r.style.fillsWidth, r.fillsWidth);
        EXPECT_EQ(r.style.background, r.background);
        // EXPECT_EQ on doubles: the returned opacity must equal the literal exactly, not
        // approximately.
        EXPECT_EQ(r.style.opacity(true), r.pressed);
        EXPECT_EQ(r.style.opacity(false), 1);
    }
    EXPECT_EQ(DSButtonStyle::dsDestructive().backgroundColor, DSColor::destructive);
    EXPECT_EQ(DSButtonStyle::dsSecondary().backgroundColor, DSColor::fillRaised);
}

TEST(DSButtonStyle, FullWidthLooksTakeTheOfferedWidthOthersHugTheirLabel) {
    struct Row {
        DSButtonStyle style;
        double label, offered;
        double width, height;
    };
    // Primary takes the offered width even when it is narrower than the 60-point label. Compact
    // grows the label from 60 to 88, and the inline link keeps exactly the label's 60.
    const Row rows[] = {
        {DSButtonStyle::dsPrimary(), 60, 300, 300, 32},
        {DSButtonStyle::dsPrimary(), 60, 50, 50, 32},
        {DSButtonStyle::dsCompact(), 60, 300, 88, 24},
        {DSButtonStyle::dsInlineLink(), 60, 300, 60, 14},
    };
    for (const auto& r : rows) {
        // Height is asked for with the look's own line height, giving 32, 24 and 14 for primary,
        // compact and link.
        const double lineBox = r.style.text.lineHeight;
        EXPECT_EQ(r.style.width(r.label, r.offered), r.width);
        EXPECT_EQ(r.style.height(lineBox), r.height);
    }
}
