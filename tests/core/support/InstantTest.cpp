/*
 * Checks the Instant time type: parsing and printing its identifier form (ISO 8601 with T and Z)
 * and its column form (space-separated, with milliseconds), conversion from milliseconds and
 * seconds, and the year 1 to 9999 range applied to decoded values. ScopedTZ swaps the process time
 * zone so the first test can show that every encoding stays UTC. The last test converts the int64
 * millisecond extremes to show that the arithmetic does not overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "core/support/Instant.h"
#include "core/support/Json.h"

using namespace vantorel;

namespace {
// TZ must not leak into any encoding: they are all UTC.
class ScopedTZ {
public:
    // Keeps any current TZ value, sets the new one, then calls tzset so the C library's time
    // functions use it at once.
    explicit ScopedTZ(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTZ() {
        // An empty saved value means TZ was unset (or set to empty), so it is removed instead of
        // restored; tzset runs again so later tests see the old zone.
        if (old_.empty()) unsetenv("TZ"); else setenv("TZ", old_.c_str(), 1);
        tzset();
    }
private:
    std::string old_;
};
} // namespace

TEST(Instant, EncodingsAreUtcWhateverTheZone) {
    for (const char* tz : {"UTC", "America/Los_Angeles", "Asia/Kolkata", "Europe/Berlin"}) {
        ScopedTZ scoped(tz);
        // The .750 fraction stays in millis and column but is left out of identifier, which holds
        // whole seconds only.
        const auto i = Instant::parseIdentifier("2025-03-01T08:31:30.750Z");
        ASSERT_TRUE(i) << tz;
        EXPECT_EQ(i->identifier(), "2025-03-01T08:31:30Z") << tz;
        EXPECT_EQ(i->column(), "2025-03-01 08:31:30.750") << tz;
        EXPECT_EQ(i->millis(), 1740817890750) << tz;
        // Column text parses back to an equal Instant in every zone, so the column form loses
        // nothing.
        EXPECT_EQ(Instant::parseColumn(i->column()), i) << tz;
    }
}

TEST(Instant, ParsesColumnVariantsAndRejectsGarbage) {
    struct Case { const char* text; std::optional<std::int64_t> ms; };
    // A fraction is read as decimal digits: .7 gives 700 ms and .123456789 gives 123 ms. An
    // identifier with T and Z is also accepted as a column.
    const Case cases[] = {
        {"2025-03-01 08:31:30.750", 1740817890750},
        {"2025-03-01 08:31:30", 1740817890000},
        {"2025-03-01T08:31:30Z", 1740817890000},
        {"2025-03-01 08:31:30.7", 1740817890700},
        {"2025-03-01 08:31:30.123456789", 1740817890123},
        {"1969-12-31 23:59:59.999", -1},
        {"2024-02-29 00:00:00.000", 1709164800000},
        {"0001-01-01 00:00:00.000", Instant::kEarliestMillis},
        {"9999-12-31 23:59:59.999", Instant::kLatestMillis},
        {"0000-12-31 23:59:59.999", std::nullopt}, // year 0 would write back as nothing parseable
        {"9999-12-31 23:59:60", std::nullopt},     // a leap second rolling into year 10000
        {"2025-13-01 00:00:00", std::nullopt},
        {"2025-03-01 08:31", std::nullopt},
        {"2025-03-01 08:31:30.", std::nullopt},
        {"2025-03-01 08:31:30+02:00", std::nullopt},
        {"garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = Instant::parseColumn(c.text);
        if (c.ms) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->millis(), *c.ms) << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
    EXPECT_FALSE(Instant::parseIdentifier("2025-03-01 08:31:30Z")); // identifiers need the T
    EXPECT_FALSE(Instant::parseIdentifier("2025-03-01T08:31:30"));  // and a zone
}

TEST(Instant, NegativeAndFractionalSecondsRoundTrip) {
    // -1 ms falls in the previous second: the column shows 23:59:59.999 in 1969, and wholeSeconds
    // is -1, not 0.
    const Instant before1970 = Instant::fromMillis(-1);
    EXPECT_EQ(before1970.column(), "1969-12-31 23:59:59.999");
    EXPECT_EQ(before1970.identifier(), "1969-12-31T23:59:59Z");
    EXPECT_EQ(before1970.wholeSeconds(), -1);
    // 1.0005 s becomes 1001 ms, not 1000, and NaN becomes the epoch instead of failing.
    EXPECT_EQ(Instant::fromSeconds(1.0005).millis(), 1001);
    EXPECT_EQ(Instant::fromSeconds(std::nan("")).millis(), 0);
    EXPECT_DOUBLE_EQ(Instant::fromMillis(90'000).secondsSince(Instant::fromMillis(0)), 90.0);
}

// Whatever is read from outside can be written back and read again as itself;
// the extreme stored values convert without overflow.
TEST(Instant, DecodedInstantsStayWithinYears1To9999) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    // One step past each end of the allowed range, and both int64 extremes, must be refused by
    // fromDecodedMillis and by JSON decoding alike.
    const std::int64_t outside[] = {lowest, Instant::kEarliestMillis - 1, Instant::kLatestMillis + 1, highest};
    for (const auto ms : outside) {
        EXPECT_FALSE(Instant::fromDecodedMillis(ms)) << ms;
        EXPECT_FALSE(jsonAs<Instant>(Json(ms))) << ms;
    }
    // In-range values, both ends and -1 included, survive a round trip through the column form and
    // through ISO text with milliseconds.
    for (const auto ms : {Instant::kEarliestMillis, std::int64_t{-1}, std::int64_t{0}, Instant::kLatestMillis}) {
        const auto decoded = jsonAs<Instant>(Json(ms));
        ASSERT_TRUE(decoded) << ms;
        EXPECT_EQ(Instant::parseColumn(decoded->column()), decoded) << decoded->column();
        EXPECT_EQ(Instant::parseIdentifier(decoded->iso8601Millis()), decoded) << decoded->iso8601Millis();
    }
    // The ends of the range convert without overflow (the sanitizer watches).
    for (const auto ms : {lowest, lowest + 1, highest}) {
        // fromMillis itself accepts these values far outside years 1 to 9999, and they must still
        // print and compare.
        const Instant i = Instant::fromMillis(ms);
        EXPECT_FALSE(i.column().empty());
        EXPECT_EQ(i.timePoint() < Instant().timePoint(), ms < 0);
        // Adding plus or minus 1e300 seconds saturates at the int64 extremes instead of wrapping.
        EXPECT_EQ(i.addingSeconds(ms < 0 ? -1e300 : 1e300).millis(), ms < 0 ? lowest : highest);
    }
    // wholeSeconds rounds toward minus infinity: min/1000 is -9223372036854775.808, which becomes
    // ...776, while max/1000, 9223372036854775.807, becomes ...775.
    EXPECT_EQ(Instant::fromMillis(lowest).wholeSeconds(), -9'223'372'036'854'776);
    EXPECT_EQ(Instant::fromMillis(highest).wholeSeconds(), 9'223'372'036'854'775);
    EXPECT_EQ(civilFromInstant(Instant::fromMillis(lowest)).year, -292'275'055);
}
