/*
 * Unit tests for three pipeline pieces: SamplingPolicy's load-dependent collection interval,
 * SmoothedPowerService's time-weighted average of watts, and WindowSlot's 90 s window identifiers,
 * which must come out in UTC even with a non-UTC zone and locale pinned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pipeline/SamplingPolicy.h"
#include "core/pipeline/SmoothedPowerService.h"
#include "core/pipeline/WindowSlot.h"
#include "core/support/LocaleContext.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
Duration policySeconds(double s) { return durationFromSeconds(s); }
} // namespace

TEST(SamplingPolicy, FreshPolicyAlwaysCollects) {
    SamplingPolicy p;
    EXPECT_TRUE(p.shouldCollect(policySeconds(0), std::nullopt));
    EXPECT_TRUE(p.shouldCollect(policySeconds(5), 0.5));
    EXPECT_TRUE(p.shouldCollect(policySeconds(5), 20));
}

TEST(SamplingPolicy, IntervalByLoadAboveTheFloor) {
    struct Case {
        std::optional<double> watts;
        double interval;
    };
    // Below 3 W, including zero and negative readings, the wait is 27 s; from 3 W up to 8 W it is
    // 18 s; 8 W and above, a missing reading or NaN waits 9 s. Each case probes one millisecond
    // short of the interval and then the interval itself.
    const Case cases[] = {{2.99, 27}, {0, 27}, {-1, 27}, {3, 18}, {7.99, 18}, {8, 9}, {40, 9}, {std::nullopt, 9}, {kNaN, 9}};
    for (const auto& c : cases) {
        SamplingPolicy p;
        const Duration t = policySeconds(1000);
        p.markCollected(t);
        EXPECT_FALSE(p.shouldCollect(t + policySeconds(c.interval - 0.001), c.watts)) << c.watts.value_or(-99);
        EXPECT_TRUE(p.shouldCollect(t + policySeconds(c.interval), c.watts)) << c.watts.value_or(-99);
        EXPECT_EQ(SamplingPolicy::interval(c.watts), c.interval);
    }
}

TEST(SamplingPolicy, EarlierInstantAndReset) {
    SamplingPolicy p;
    p.markCollected(policySeconds(100));
    // An instant before the last collection counts as not yet due.
    EXPECT_FALSE(p.shouldCollect(policySeconds(50), 20)); // negative elapsed
    p.reset();
    EXPECT_TRUE(p.shouldCollect(policySeconds(50), 20));
}

TEST(SmoothedPowerService, FiftySecondTimeConstant) {
    SmoothedPowerService s;
    s.ingest(10.0, 10);
    EXPECT_DOUBLE_EQ(*s.smoothedWatts(), 10);
    s.ingest(20.0, 10);
    // With a 50 s time constant, a 10 s step gives the new reading weight 1 − e^(−10/50) ≈ 0.1813,
    // so 10 + 0.1813 × (20 − 10) ≈ 11.8127.
    EXPECT_NEAR(*s.smoothedWatts(), 11.8127, 1e-4);
    // A long gap makes the new reading dominate.
    s.ingest(5.0, 3600);
    EXPECT_NEAR(*s.smoothedWatts(), 5, 1e-9);
}

TEST(SmoothedPowerService, IgnoresMissingZeroAndBadReadings) {
    SmoothedPowerService s;
    for (auto w : {std::optional<double>{}, std::optional<double>{0.0}, std::optional<double>{-3.0},
                   std::optional<double>{kNaN}, std::optional<double>{std::numeric_limits<double>::infinity()}}) {
        s.ingest(w, 10);
        EXPECT_FALSE(s.smoothedWatts());
    }
    s.ingest(10.0, 10);
    s.ingest(0.0, 10);
    s.ingest(std::nullopt, 10);
    EXPECT_DOUBLE_EQ(*s.smoothedWatts(), 10);
    // A bad interval never turns the value into NaN or a jump.
    for (double dt : {kNaN, -3600.0, std::numeric_limits<double>::infinity() * -1}) {
        s.ingest(20.0, dt);
        EXPECT_DOUBLE_EQ(*s.smoothedWatts(), 10) << dt;
    }
    s.reset();
    EXPECT_FALSE(s.smoothedWatts());
}

TEST(WindowSlot, NinetySecondSlotsInUtcWhateverTheZone) {
    ScopedLocale pin({"en_US", "Asia/Kathmandu"});
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    // TZ is set to a zone with a 5 h 45 min offset, so a slot computed in local time would miss
    // these UTC identifiers; the old value is restored at the end.
    setenv("TZ", "Asia/Kathmandu", 1);
    tzset();
    const auto at = Instant::parseIdentifier("2024-05-01T12:35:59Z");
    ASSERT_TRUE(at);
    EXPECT_EQ(WindowSlot::identifier(*at), "2024-05-01T12:34:30Z");
    // 12:35:59 minus 89 s is exactly 12:34:30, the slot's first instant, while 12:36:00 begins the
    // next slot because it lies on the 90 s grid.
    EXPECT_EQ(WindowSlot::identifier(at->addingMillis(-89'000 + 0)), "2024-05-01T12:34:30Z");
    EXPECT_EQ(WindowSlot::identifier(*Instant::parseIdentifier("2024-05-01T12:36:00Z")), "2024-05-01T12:36:00Z");
    EXPECT_EQ(WindowSlot::identifier(Instant::parseIdentifier("2024-05-01T12:35:59Z")->addingMillis(999)),
              "2024-05-01T12:34:30Z");
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}
