/*
 * Pins the raw text of every popover fact kind, the equality of fact destinations, and which kinds
 * a BuildPolicy hides.
 */
#include <gtest/gtest.h>

#include "core/analysis/BuildPolicy.h"
#include "core/analysis/PopoverFact.h"

using namespace vantorel;

TEST(PopoverFactKind, RawTextsAreTheCaseNamesInOrder) {
    const char* names[] = {"capacity",   "wearStanding", "shutdown",     "osChange",  "lastRun",       "lastRunTop",
                           "lifeSpan",   "periodTotal",  "periodPerDay", "periodTop", "periodBaseline"};
    // Matching sizes make the loop cover every kind; each raw value must equal the name at the
    // same position and map back to it, and lookup is case-sensitive with the empty string
    // rejected.
    ASSERT_EQ(PopoverFact::allKinds().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(PopoverFact::rawValue(PopoverFact::allKinds()[i]), names[i]);
        EXPECT_EQ(PopoverFact::kindFromRaw(names[i]), PopoverFact::allKinds()[i]);
    }
    EXPECT_EQ(PopoverFact::kindFromRaw("Capacity"), std::nullopt);
    EXPECT_EQ(PopoverFact::kindFromRaw(""), std::nullopt);
}

TEST(PopoverFactDestination, SessionsCompareByIdentifier) {
    using D = PopoverFact::Destination;
    // Session destinations compare by their identifier, and destinations without one compare by
    // kind.
    EXPECT_EQ(D::session("a"), D::session("a"));
    EXPECT_NE(D::session("a"), D::session("b"));
    EXPECT_NE(D::history(), D::battery());
    EXPECT_EQ(D::history(), D::history());
}

TEST(BuildPolicy, HidesTheAppNamingKindsOnlyWhenAsked) {
    using K = PopoverFact::Kind;
    // With the first flag true nothing is hidden; with both flags false the four app-naming kinds
    // listed, capacity included, are hidden.
    EXPECT_TRUE((BuildPolicy{true, false}.hiddenFactKinds().empty()));
    EXPECT_EQ((BuildPolicy{false, false}.hiddenFactKinds()),
              (std::set<K>{K::lastRunTop, K::periodTop, K::periodBaseline, K::capacity}));
}
