#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/support/Instant.h"

using namespace vantorel;

namespace {
// TZ must not leak into any encoding: they are all UTC.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTZ() {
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
        const auto i = Instant::parseIdentifier("2025-03-01T08:31:30.750Z");
        ASSERT_TRUE(i) << tz;
        EXPECT_EQ(i->identifier(), "2025-03-01T08:31:30Z") << tz;
        EXPECT_EQ(i->column(), "2025-03-01 08:31:30.750") << tz;
        EXPECT_EQ(i->millis(), 1740817890750) << tz;
        EXPECT_EQ(Instant::parseColumn(i->column()), i) << tz;
    }
}

TEST(Instant, ParsesColumnVariantsAndRejectsGarbage) {
    struct Case { const char* text; std::optional<std::int64_t> ms; };
    const Case cases[] = {
        {"2025-03-01 08:31:30.750", 1740817890750},
        {"2025-03-01 08:31:30", 1740817890000},
        {"2025-03-01T08:31:30Z", 1740817890000},
        {"2025-03-01 08:31:30.7", 1740817890700},
        {"2025-03-01 08:31:30.123456789", 1740817890123},
        {"1969-12-31 23:59:59.999", -1},
        {"2024-02-29 00:00:00.000", 1709164800000},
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
    const Instant before1970 = Instant::fromMillis(-1);
    EXPECT_EQ(before1970.column(), "1969-12-31 23:59:59.999");
    EXPECT_EQ(before1970.identifier(), "1969-12-31T23:59:59Z");
    EXPECT_EQ(before1970.wholeSeconds(), -1);
    EXPECT_EQ(Instant::fromSeconds(1.0005).millis(), 1001);
    EXPECT_EQ(Instant::fromSeconds(std::nan("")).millis(), 0);
    EXPECT_DOUBLE_EQ(Instant::fromMillis(90'000).secondsSince(Instant::fromMillis(0)), 90.0);
}
