/*
 * Checks PropertyValue's lossless integer conversion, typed lookups in nested dictionaries and
 * arrays, and Uuid generation, parsing and text form. asInteger gives a value for an integer or
 * for a finite double with no fractional part that fits in int64. Booleans, strings, fractions,
 * NaN, infinity and out-of-range doubles give nullopt.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/support/PropertyValue.h"
#include "core/support/Uuid.h"

using namespace vantorel;

TEST(PropertyValue, IntegersOnlyWithoutLoss) {
    EXPECT_EQ(PropertyValue(5).asInteger(), 5);
    EXPECT_EQ(PropertyValue(5.0).asInteger(), 5);
    EXPECT_EQ(PropertyValue(5.5).asInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue(true).asInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue("5").asInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue(std::numeric_limits<double>::quiet_NaN()).asInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue(std::numeric_limits<double>::infinity()).asInteger(), std::nullopt);
    // 9.3e18 is above the int64 maximum, which is about 9.22e18, so converting it would overflow.
    // On the next line, -2^63 is exactly representable as a double and is the lowest int64, so it
    // must be accepted at that boundary.
    EXPECT_EQ(PropertyValue(9.3e18).asInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue(-9223372036854775808.0).asInteger(), INT64_MIN);
    // 101 lies outside 0..100, so checkedInteger returns no value.
    EXPECT_EQ(checkedInteger(101, 0, 100), std::nullopt);
    // asNumber also refuses a non-finite double.
    EXPECT_EQ(PropertyValue(std::numeric_limits<double>::infinity()).asNumber(), std::nullopt);
}

TEST(PropertyValue, NestedDictionariesAndLists) {
    PropertyDictionary d{{"list", PropertyValue::Array{1, "a", PropertyDictionary{{"k", 2.5}}}}, {"name", "x"}};
    // findProperty returns a pointer to the value, and asArray is null unless that value holds an
    // array; ASSERT_TRUE stops the test before a null is dereferenced.
    const auto* list = findProperty(d, "list")->asArray();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(numberProperty(*(*list)[2].asDictionary(), "k"), 2.5);
    EXPECT_EQ(*stringProperty(d, "name"), "x");
    // The typed getters do not convert: a key holding another kind gives nullptr, and an absent
    // key gives nullopt.
    EXPECT_EQ(stringProperty(d, "list"), nullptr);
    EXPECT_EQ(integerProperty(d, "missing"), std::nullopt);
}

TEST(Uuid, RandomParseAndText) {
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        const Uuid u = Uuid::random();
        // The high nibble of byte 6 is the UUID version field, and 4 marks a random UUID.
        EXPECT_EQ(u.bytes()[6] >> 4, 4);
        EXPECT_EQ(Uuid::parse(u.text()), u);
        seen.insert(u);
    }
    // One hundred distinct entries in the set show that random() produced no repeat within the
    // run.
    EXPECT_EQ(seen.size(), 100u);
    auto p = Uuid::parse("123e4567-e89b-12d3-a456-426614174000");
    ASSERT_TRUE(p);
    // Parsing accepts lower-case hex, and text() writes it back in upper case.
    EXPECT_EQ(p->text(), "123E4567-E89B-12D3-A456-426614174000");
    // Rejected here are dashes in the wrong places, a non-hex digit, and the empty string.
    EXPECT_FALSE(Uuid::parse("123e4567e89b-12d3-a456-426614174000-"));
    EXPECT_FALSE(Uuid::parse("123e4567-e89b-12d3-a456-42661417400g"));
    EXPECT_FALSE(Uuid::parse(""));
}
