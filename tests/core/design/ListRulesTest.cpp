/*
 * Checks the list rules: DSAppList slot ids, corner radii, end-row insets, separators and hover
 * handling across a fast move between rows, plus DSAppRow's chevron and value column, the list
 * head caption gutter and DSAppIcon's boxes and source equality. Tests build the structs with
 * designated initialisers and compare helper results against literal expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/design/DSAppIcon.h"
#include "core/design/DSAppList.h"
#include "core/design/DSAppRow.h"
#include "core/design/DSListHeadCaption.h"

using namespace vantorel;

TEST(DSAppList, SlotsTakeTheGivenIdsAndNumberTheRest) {
    struct Row {
        int count;
        std::optional<std::vector<std::string>> ids;
        std::vector<std::string> expected;
    };
    // A count of zero or less yields no slots; given ids fill the leading slots, the rest become
    // "#" plus the index, and ids beyond count are dropped. Each slot's index equals its position.
    const Row rows[] = {
        {0, std::nullopt, {}},
        {-2, std::vector<std::string>{"a"}, {}},
        {3, std::nullopt, {"#0", "#1", "#2"}},
        {3, std::vector<std::string>{"mail"}, {"mail", "#1", "#2"}},
        {2, std::vector<std::string>{"a", "b", "c"}, {"a", "b"}},
    };
    for (const auto& r : rows) {
        const auto slots = DSAppList{.count = r.count, .ids = r.ids}.slots();
        ASSERT_EQ(slots.size(), r.expected.size()) << r.count;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(slots[i].id, r.expected[i]);
            EXPECT_EQ(slots[i].index, static_cast<int>(i));
        }
    }
}

TEST(DSAppList, JoinSquaresTheTouchingCorners) {
    using C = DSAppList::Corners;
    // Unjoined lists round all four corners at 12; joining above zeroes the first pair and joining
    // below the last pair.
    EXPECT_EQ(DSAppList::corners(DSListJoin::none), (C{12, 12, 12, 12}));
    EXPECT_EQ(DSAppList::corners(DSListJoin::above), (C{0, 0, 12, 12}));
    EXPECT_EQ(DSAppList::corners(DSListJoin::below), (C{12, 12, 0, 0}));
}

TEST(DSAppList, EndRowsGetAirAndOnlyInnerRowsASeparator) {
    using I = DSAppList::Insets;
    // An end row gets 3 on its outer side only: a single row gets 3 on both, while in three rows
    // the first gets 3 in the first field and the last in the second. The last row never has a
    // separator below.
    const DSAppList one{.count = 1};
    EXPECT_EQ(one.insets(0), (I{3, 3}));
    EXPECT_FALSE(one.hasSeparatorBelow(0));

    const DSAppList three{.count = 3};
    EXPECT_EQ(three.insets(0), (I{3, 0}));
    EXPECT_EQ(three.insets(1), (I{0, 0}));
    EXPECT_EQ(three.insets(2), (I{0, 3}));
    EXPECT_TRUE(three.hasSeparatorBelow(0));
    EXPECT_TRUE(three.hasSeparatorBelow(1));
    EXPECT_FALSE(three.hasSeparatorBelow(2));
}

TEST(DSAppList, MovingStraightToTheNextRowKeepsItLitInEitherOrder) {
    // Leave 2, then enter 3.
    std::optional<int> hovered = 2;
    // hoveredAfterExit leaves a different hovered row in place, so an exit that arrives after the
    // next row's enter does not unlight the new row.
    hovered = DSAppList::hoveredAfterExit(hovered, 2);
    hovered = 3;
    EXPECT_EQ(hovered, 3);
    // Enter 3 first, then the late exit of 2 arrives.
    hovered = 3;
    hovered = DSAppList::hoveredAfterExit(hovered, 2);
    EXPECT_EQ(hovered, 3);
    // isLit needs the row to be the hovered one and its third argument true; with no hovered row
    // nothing lights.
    EXPECT_TRUE(DSAppList::isLit(hovered, 3, true));
    EXPECT_FALSE(DSAppList::isLit(hovered, 3, false)) << "a row that leads nowhere never lights";
    EXPECT_FALSE(DSAppList::isLit(std::nullopt, 0, true));
}

TEST(DSAppRow, ChevronFollowsActionDisclosureAndInteractivity) {
    using D = DSAppRow::Disclosure;
    struct Row {
        bool interactive;
        bool action;
        std::optional<D> disclosure;
        std::optional<std::string> chevron;
    };
    // A chevron appears only on interactive rows; a disclosure state wins over an action, giving
    // down when collapsed and up when expanded, and an action alone gives chevron.right.
    const Row rows[] = {
        {true, false, std::nullopt, std::nullopt},
        {true, true, std::nullopt, "chevron.right"},
        {true, false, D::collapsed, "chevron.down"},
        {true, false, D::expanded, "chevron.up"},
        {true, true, D::expanded, "chevron.up"},
        {false, true, std::nullopt, std::nullopt},
        {false, false, D::collapsed, std::nullopt},
    };
    for (const auto& r : rows) {
        DSAppRow row{.title = "Mail", .isInteractive = r.interactive, .disclosure = r.disclosure};
        EXPECT_EQ(row.chevron(r.action), r.chevron) << r.interactive << r.action;
    }
}

TEST(DSAppRow, ActionTitleReplacesTheValuesAndDimmingIsPartial) {
    // Setting actionTitle hides the value column even when a value is given. A dimmed row draws
    // its icon at 0.45 opacity, any other at 1.
    const DSAppRow both{.title = "Mail", .value = "2.5", .actionTitle = "Show"};
    EXPECT_FALSE(both.showsValueColumn());
    EXPECT_TRUE((DSAppRow{.title = "Mail", .value = "2.5"}.showsValueColumn()));
    EXPECT_DOUBLE_EQ((DSAppRow{.isDimmed = true}.iconOpacity()), 0.45);
    EXPECT_DOUBLE_EQ(DSAppRow{}.iconOpacity(), 1);
}

TEST(DSListHeadCaption, GutterOnlyOverTheRowNumbers) {
    struct Row {
        bool over, lead;
        double gutter;
    };
    // The gutter is 0 unless the caption sits over the row numbers; then it is 29 with the lead
    // flag set and 12 without.
    const Row rows[] = {{false, true, 0}, {false, false, 0}, {true, true, 29}, {true, false, 12}};
    for (const auto& r : rows)
        EXPECT_EQ((DSListHeadCaption{"W", r.over, r.lead}.gutter()), r.gutter) << r.over << r.lead;
}

TEST(DSAppIcon, SymbolsSitSmallerInTheFrameAndImagesKeepTheirShape) {
    using B = DSAppIcon::Box;
    // A symbol fills 0.88 of its frame and is centred: at 24 it is 21.12 wide with 1.44 on each
    // side, and the default frame gives 14.08, the same fraction of 16.
    const DSAppIcon at24{DSAppIcon::symbol("ellipsis"), 24};
    const auto box = at24.symbolBox();
    EXPECT_NEAR(box.width, 21.12, 1e-9);
    EXPECT_NEAR(box.x, 1.44, 1e-9);
    EXPECT_EQ(box.x, box.y);
    EXPECT_NEAR(DSAppIcon{}.symbolBox().width, 14.08, 1e-9);

    const DSAppIcon at16{DSAppIcon::bundle("/a.desktop"), 16};
    // Images scale to fit the frame keeping their aspect ratio: 32 by 16 becomes 16 by 8 at y 4,
    // and 10 by 40 becomes 4 by 16 at x 6; a zero or NaN dimension gives zero width.
    EXPECT_EQ(at16.imageBox(64, 64), (B{0, 0, 16, 16}));
    EXPECT_EQ(at16.imageBox(32, 16), (B{0, 4, 16, 8})) << "a wide image is centred vertically";
    EXPECT_EQ(at16.imageBox(10, 40), (B{6, 0, 4, 16}));
    EXPECT_EQ(at16.imageBox(0, 16).width, 0);
    EXPECT_EQ(at16.imageBox(std::numeric_limits<double>::quiet_NaN(), 16).width, 0);
}

TEST(DSAppIcon, SourcesCompareByCaseAndPayloadAndTintsDefault) {
    // Sources are equal only when both kind and payload match: two bundles without a path match, a
    // bundle with a path does not, and a symbol never equals a bundle. Symbols default to
    // textSecondary unless a tint is given.
    EXPECT_EQ(DSAppIcon::bundle(std::nullopt), DSAppIcon::bundle(std::nullopt));
    EXPECT_NE(DSAppIcon::bundle("/a"), DSAppIcon::bundle(std::nullopt));
    EXPECT_NE(DSAppIcon::Source(DSAppIcon::symbol("")), DSAppIcon::bundle(std::nullopt));
    EXPECT_EQ(DSAppIcon{DSAppIcon::symbol("ellipsis")}.symbolColor(), DSColor::textSecondary);
    EXPECT_EQ((DSAppIcon{DSAppIcon::symbol("bolt.fill"), 16, DSColor::gain}.symbolColor()), DSColor::gain);
}
