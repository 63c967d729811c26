/*
 * Checks ShareFormatter's percentage texts: single shares floored to whole percents with a "<1"
 * floor, number and unit parts, integer counts distributed into whole percents summing to 100,
 * one-decimal rates and signed point changes. Most calls read the locale pinned by ScopedLocale,
 * so each test pins US or German first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/design/ShareFormatter.h"
#include "core/support/LocaleContext.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
const LocaleContext kShareUS{"en_US", "America/New_York"};
const LocaleContext kShareDE{"de_DE", "Europe/Berlin"};

// Wraps distributed so a braced list can be passed straight in as an int64 vector.
std::vector<std::string> distributed(std::vector<std::int64_t> v) { return ShareFormatter::distributed(v); }
} // namespace

TEST(ShareFormatter, Percent) {
    ScopedLocale pin(kShareUS);
    // Shares are floored and clamped to 0 through 100, a positive share under 1% reads "<1%" and
    // non-finite input a dash; 0.289999 floors to 28, while 0.29, whose double lies a hair below
    // it, must still read 29.
    const std::pair<double, const char*> cases[] = {
        {0.004, "<1%"}, {0, "0%"},     {0.0099, "<1%"}, {0.01, "1%"},    {1.7, "100%"},  {-0.2, "0%"},
        {-0.0, "0%"},   {0.999, "99%"}, {1, "100%"},    {0.42, "42%"},   {kNaN, "—"},    {kInf, "—"},
        {-kInf, "—"},
        // binary error must not move a share down
        {0.29, "29%"},  {0.57, "57%"}, {0.58, "58%"},  {0.07, "7%"},    {0.14, "14%"},  {0.289999, "28%"},
    };
    for (auto [x, expected] : cases) EXPECT_EQ(ShareFormatter::percent(x), expected) << x;
    // every whole percent reads as itself
    for (int n = 0; n <= 100; ++n)
        EXPECT_EQ(ShareFormatter::percent(n / 100.0), std::to_string(n) + "%") << n;
}

TEST(ShareFormatter, Parts) {
    ScopedLocale pin(kShareUS);
    EXPECT_EQ(ShareFormatter::parts(0.42), (NumberParts{"42", "%"}));
    EXPECT_EQ(ShareFormatter::parts(0.001), (NumberParts{"<1", "%"}));
    EXPECT_EQ(ShareFormatter::parts(kNaN), (NumberParts{"—", std::nullopt}));
}

TEST(ShareFormatter, DistributedAddsUpToExactlyAHundred) {
    ScopedLocale pin(kShareUS);
    using V = std::vector<std::string>;
    // Counts become whole percents summing to exactly 100, and a total that is not positive gives
    // empty strings; leftover points go to the largest remainders, earliest first, so {1, 1, 1}
    // gives 34, 33, 33 and {5, 5, 1} gives 46, 45, 9.
    EXPECT_EQ(distributed({}), V{});
    EXPECT_EQ(distributed({0, 0}), (V{"", ""}));
    EXPECT_EQ(distributed({-3, 1}), (V{"", ""}));
    EXPECT_EQ(distributed({2, 1}), (V{"67%", "33%"}));
    EXPECT_EQ(distributed({1, 1, 1}), (V{"34%", "33%", "33%"}));
    EXPECT_EQ(distributed({0, 5}), (V{"0%", "100%"}));
    EXPECT_EQ(distributed({29, 71}), (V{"29%", "71%"}));
    EXPECT_EQ(distributed({57, 43}), (V{"57%", "43%"}));
    EXPECT_EQ(distributed({1, 300}), (V{"0%", "100%"})); // no "<1" here
    EXPECT_EQ(distributed({5, 5, 1}), (V{"46%", "45%", "9%"}));
    // huge parts do not overflow
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
    EXPECT_EQ(distributed({big, big}), (V{"50%", "50%"}));
}

TEST(ShareFormatter, RatesAndSignedPoints) {
    // Per locale, rate keeps one decimal, drops the sign and never groups thousands, and German
    // adds a no-break space before the percent sign; rate and rateNumber both give a dash for
    // non-finite values.
    for (const auto& [ctx, r0, r234, big] :
         {std::tuple{kShareUS, "0.0%", "2.3%", "1234.5%"}, std::tuple{kShareDE, "0,0\u00a0%", "2,3\u00a0%", "1234,5\u00a0%"}}) {
        ScopedLocale pin(ctx);
        EXPECT_EQ(ShareFormatter::rate(0), r0);
        EXPECT_EQ(ShareFormatter::rate(2.34), r234);
        EXPECT_EQ(ShareFormatter::rate(-2.34), r234); // the sign is dropped
        EXPECT_EQ(ShareFormatter::rate(1234.5), big);  // no grouping
        EXPECT_EQ(ShareFormatter::rate(kNaN), "—");
        EXPECT_EQ(ShareFormatter::rateNumber(kInf), "—");
    }
    ScopedLocale pin(kShareUS);
    // rateNumber prints the number alone, using the pinned locale unless one is passed.
    EXPECT_EQ(ShareFormatter::rateNumber(3.21), "3.2");
    EXPECT_EQ(ShareFormatter::rateNumber(3.21, kShareDE), "3,2");
    // German puts a no-break space before the sign; the number part drops it.
    ScopedLocale de(kShareDE);
    EXPECT_EQ(ShareFormatter::percent(0.57), "57\u00a0%");
    EXPECT_EQ(ShareFormatter::percent(0.001), "<1\u00a0%");
    EXPECT_EQ(ShareFormatter::parts(0.42), (NumberParts{"42", "%"}));
    EXPECT_EQ(ShareFormatter::rateNumber(3.21), "3,2");
    EXPECT_EQ(ShareFormatter::distributed(std::vector<std::int64_t>{29, 71}),
              (std::vector<std::string>{"29\u00a0%", "71\u00a0%"}));
    // signedPoints rounds halves away from zero to whole points, prefixes "+" on positive results
    // and the locale's minus on negative ones, and prints a bare 0 for results that round to zero
    // and for non-finite input.
    const std::pair<double, const char*> points[] = {
        {2.5, "+3"}, {-0.4, "0"}, {-2.5, "\u22123"}, {0.49, "0"}, {-1, "\u22121"}, {kInf, "0"}, {kNaN, "0"},
        {0.5, "+1"}, {1e300, "+1000000000000000"},
    };
    for (auto [x, expected] : points) EXPECT_EQ(ShareFormatter::signedPoints(x), expected) << x;
}
