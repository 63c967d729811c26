/*
 * Checks CatalogFormat, which validates a translated format string against the argument kinds its
 * catalog entry declares. validate takes the format, the kinds and whether the entry is plural.
 * validateVariant checks a single plural variant. parse splits a format into literal, argument and
 * percent tokens, and returns nothing when the format is malformed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/text/CatalogFormat.h"

using namespace vantorel;

namespace {
constexpr ArgKind T = ArgKind::Text;
constexpr ArgKind I = ArgKind::Integer;
constexpr ArgKind R = ArgKind::Real;
} // namespace

TEST(CatalogFormat, AcceptsOnlyTheCatalogsSpecifiers) {
    struct Case {
        const char* format;
        std::vector<ArgKind> kinds;
        bool plural;
        bool valid;
    };
    // Each case gives the format, the kinds the entry supplies, whether the entry is plural, and
    // the expected verdict. Only %@, %d, %.1f, %% and their numbered forms pass, and a plural
    // entry needs exactly one %#@count@. Every declared argument must be referenced with its own
    // kind, none may be left out and none added, and numbered and unnumbered forms must not be
    // mixed.
    const Case cases[] = {
        {"Apps", {}, false, true},
        {"", {}, false, true},
        {"above 80%% of factory", {}, false, true},
        {"avg %@", {T}, false, true},
        {"%d y %d mo", {I, I}, false, true},
        {"Over %1$d months — from %2$d%% down to %3$d%%", {I, I, I}, false, true},
        {"Averages %2$@ on %1$@, and %4$@ on %3$@", {T, T, T, T}, false, true},
        {"Charging power: %.1f W", {R}, false, true},
        {"On battery %@ · was %d%%", {T, I}, false, true},
        {"%#@count@", {I}, true, true},
        {"That's %#@count@, and every one", {I}, true, true},
        // faults a translation may bring
        {"%s", {T}, false, false},            // printf specifier we never use
        {"100%", {}, false, false},           // bare percent
        {"%5d", {I}, false, false},           // width
        {"%.2f", {R}, false, false},          // other precision
        {"%n", {}, false, false},             // the dangerous one
        {"%1$@ %@", {T, T}, false, false},    // numbered and unnumbered mixed
        {"%d", {T}, false, false},            // wrong kind
        {"%@", {I}, false, false},            // wrong kind
        {"%2$@", {T}, false, false},          // no second argument
        {"%@ %@", {T}, false, false},         // one argument too many
        {"%@", {T, T}, false, false},         // an argument left out
        {"%#@count@", {I}, false, false},     // plural variable in a plain format
        {"%d", {I}, true, false},             // plural text without the variable
        {"%#@count@ %#@count@", {I}, true, false},
        {"%#@other@", {I}, true, false},
        {"%#@count@ %d", {I}, true, false},
    };
    // The format is streamed on failure, so the failing case is named in the output.
    for (const auto& c : cases)
        EXPECT_EQ(CatalogFormat::validate(c.format, c.kinds, c.plural), c.valid) << c.format;
}

TEST(CatalogFormat, PluralVariantsTakeOnlyTheCount) {
    // A variant may use only the count, as %d or %1$d, or no argument at all; %% is still allowed.
    EXPECT_TRUE(CatalogFormat::validateVariant("%d cycles"));
    EXPECT_TRUE(CatalogFormat::validateVariant("%1$d Zyklen"));
    EXPECT_TRUE(CatalogFormat::validateVariant("full charges"));
    EXPECT_TRUE(CatalogFormat::validateVariant("%d%% done"));
    EXPECT_FALSE(CatalogFormat::validateVariant("%@ cycles"));
    // %2$d names a second argument, which a variant never has, and %#@count@ is likewise not
    // allowed inside a variant.
    EXPECT_FALSE(CatalogFormat::validateVariant("%2$d cycles"));
    EXPECT_FALSE(CatalogFormat::validateVariant("%#@count@"));
    EXPECT_FALSE(CatalogFormat::validateVariant("%s"));
}

TEST(CatalogFormat, SplitsLiteralsAndNumberedArguments) {
    // Numbered arguments are stored zero-based, so %2$ becomes index 1 and %1$ becomes index 0. %%
    // becomes its own Percent token rather than part of a literal, which gives four tokens here.
    const auto tokens = CatalogFormat::parse("%2$@ of %1$@%%");
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), 4u);
    EXPECT_EQ((*tokens)[0], (FormatToken{FormatToken::Type::Argument, {}, 1, ArgKind::Text}));
    EXPECT_EQ((*tokens)[1].literal, " of ");
    EXPECT_EQ((*tokens)[2].index, 0);
    EXPECT_EQ((*tokens)[3].type, FormatToken::Type::Percent);
    // A trailing lone % makes parse return nothing.
    EXPECT_FALSE(CatalogFormat::parse("ends with %"));
}
